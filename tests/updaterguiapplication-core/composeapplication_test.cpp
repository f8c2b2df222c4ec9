// The windowed edition's composition root: every registration with its name, implementation, tag and
// lifestyle, their order (a registration made beforehand under the same name and tag stops the root
// there), the transient settings-file manager, and the choice of the catalogue: fixed mode only with
// both fixed files, a delivered catalogue used only when it is valid (these through the driver, in
// program folders of their own).
#include "composition/composeapplication.h"
#include "programfolder.h"

#include "duplicateregistrationexception.h"
#include "qplimbcontainer.h"
#include "resolvingdependenciesexception.h"
#include "settings/iconfigurationfilemanager.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One table of expected registrations serves two tests: one composes a container and compares each
// row with its descriptor, the other blocks one row at a time to prove the order. The vector's
// order is therefore itself an expectation, and rows can't be regrouped freely. The remaining
// tests resolve from a composed container, or run the driver in a program folder and read back the
// labelled lines it prints.
struct Row {
    int number; // the row of the edition's registration table
    const char* name;
    const char* implementation;
    const char* tag; // null: no tag at all; "" the empty tag of an instance
    // A lifestyle of 1 does not imply an existing object: rows 34 and 35 have it and still hold no
    // instance after composition.
    qint32 lifestyle;
    bool instanceAfterComposition;
};

// Every row of the table, in its order.
const std::vector<Row> rows = {
    {1, "QPlimbContainer", "QPlimbContainer", "", 1, true},
    {2, "AdditionalSettings", "AdditionalSettings", nullptr, 0, false},
    {3, "ComponentSettings", "ComponentSettings", nullptr, 0, false},
    {4, "DirectoriesSettings", "DirectoriesSettings", nullptr, 0, false},
    {5, "ConnectionSettings", "ConnectionSettings", nullptr, 0, false},
    {6, "SensitiveConnectionSettings", "SensitiveConnectionSettings", nullptr, 0, false},
    {7, "ShedulerSettings", "ShedulerSettings", nullptr, 0, false},
    {8, "UpdatesSourceSettings", "UpdatesSourceSettings", nullptr, 0, false},
    {9, "ReportSettings", "ReportSettings", nullptr, 0, false},
    {10, "DownloadingSettings", "DownloadingSettings", nullptr, 0, false},
    {11, "AgreementSettings", "AgreementSettings", nullptr, 0, false},
    {12, "IUpdaterConfigurationModel", "UpdaterConfigurationModel", nullptr, 1, true}, // made for row 39
    {13, "IXmlParser", "XmlParser", nullptr, 0, false},
    {14, "IUpdaterConfigurationLoader", "UpdaterConfigurationLoader", nullptr, 0, false},
    {15, "IUpdateObjectManager", "UpdateObjectManager", nullptr, 0, false},
    {16, "ITrayIconView", "TrayIconView", nullptr, 0, false},
    {17, "GuiBinding", "GuiBinding", "guiBinding", 0, false},
    {18, "UpdaterView", "UpdaterView", "updaterView", 0, false},
    {19, "IUpdaterApplicationPresenter", "UpdaterApplicationPresenter", "updaterApplicationPresenter", 0,
     false},
    {20, "ShedulerView", "ShedulerView", "shedulerView", 0, false},
    {21, "IShedulerPresenter", "ShedulerPresenter", nullptr, 0, false},
    {22, "SettingsView", "SettingsView", nullptr, 0, false},
    {23, "ISettingsPresenter", "SettingsPresenter", nullptr, 0, false},
    {24, "ReportView", "ReportView", nullptr, 0, false},
    {25, "IReportPresenter", "ReportPresenter", nullptr, 0, false},
    {26, "ApplicationsView", "ApplicationsView", nullptr, 0, false},
    {27, "IApplicationsPresenter", "ApplicationsPresenter", nullptr, 0, false},
    {28, "AboutView", "AboutView", nullptr, 0, false},
    {29, "IAboutPresenter", "AboutPresenter", nullptr, 0, false},
    {30, "EulaView", "EulaView", nullptr, 0, false},
    {31, "IEulaPresenter", "EulaPresenter", nullptr, 0, false},
    {32, "OrvView", "OrvView", nullptr, 0, false},
    {33, "IOrvPresenter", "OrvPresenter", nullptr, 0, false},
    {34, "IUpdatesSheduler", "UpdatesSheduler", nullptr, 1, false},
    {35, "IUpdateProcessor", "UpdateProcessor", nullptr, 1, false},
    {36, "IConfigurationFileManager", "ConfigurationFileManager", "configurationFileManager", 0, false},
    {37, "IFileLogger", "FileLogger", "TraceLog", 1, true},
    {38, "IFileLogger", "RotatorFileLoger", "ReportLog", 1, true},
    {39, "IReportsManager", "ReportsManager", "", 1, true},
    {40, "IUpdaterConfigurationFile", "UpdaterConfigurationFile", "", 1, true},
    {41, "ILocalizationManager", "LocalizationManager", "", 1, true},
    {42, "IUpdatableConfigManager", "UpdatableConfigManager", "", 1, true},
    {43, "IDefaultSettings", "DefaultSettings", "", 1, true},
    {44, "licensing_init::IAgreementsProcessor", "licensing_init::AgreementsProcessor", "", 1, true},
};

// The test is on the pointer, not on the text, so row 39 with its empty tag is looked up under ""
// and row 2 with no tag under "*". Exact tags matter for rows 37 and 38, which share the name
// IFileLogger and differ only in "TraceLog" and "ReportLog".
QString lookupTag(const Row& row) {
    return row.tag ? QString::fromLatin1(row.tag) : QStringLiteral("*");
}

// Null gives a list of no entries, "" a list of one empty entry. The two lists compare unequal, so
// a registration that gains or loses an empty tag is noticed.
QStringList tagsOf(const Row& row) {
    return row.tag ? QStringList{QString::fromLatin1(row.tag)} : QStringList();
}

TEST(ComposeApplication, RegistersEveryRowWithItsImplementationTagAndLifestyle) {
    QPlimbContainer container;
    composeApplication(container);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        // A missing registration makes findDescriptor throw, as the order test below relies on, so
        // the pointer is used without a null check.
        const QDependencyDescriptor* descriptor = container.findDescriptor(row.name, lookupTag(row));
        EXPECT_EQ(descriptor->className, row.implementation);
        EXPECT_EQ(descriptor->tags, tagsOf(row));
        EXPECT_EQ(descriptor->lifestyle, row.lifestyle);
        EXPECT_EQ(descriptor->instance != nullptr, row.instanceAfterComposition);
    }
    // The container is registered in itself, and the stored instance must be this very object. The
    // lookup with "*" also reaches a registration whose tag is empty.
    EXPECT_EQ(container.findDescriptor("QPlimbContainer", "*")->instance, &container);
}

// A registration made beforehand under a row's name and tag makes that row fail: the rows before it
// are in the container, the rows after it are not.
TEST(ComposeApplication, MakesTheRegistrationsInTheirOrder) {
    // Each row gets a composition of its own in a fresh container. With failing = 2, row 3 is
    // blocked: rows 1 and 2 must be found and rows 4 to 44 must not. If rows 3 and 4 were
    // registered in swapped order, row 4 would already be present here and the test would fail.
    for (std::size_t failing = 0; failing < rows.size(); ++failing) {
        SCOPED_TRACE(rows[failing].number);
        QPlimbContainer container;
        // Name and tags have to equal the row's own for the clash to happen at that row. A
        // placeholder tagged "ReportLog" stops row 38 but lets row 37 through, although both have
        // the same name.
        container.registerDescriptor(
            rows[failing].name, QDependencyDescriptor(QStringLiteral("Placeholder"), tagsOf(rows[failing]),
                                                      &QObject::staticMetaObject, 0));
        EXPECT_THROW(composeApplication(container), DuplicateRegistrationException);
        // The blocked row itself is in neither branch, because its name and tag still lead to the
        // placeholder.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (i < failing) {
                EXPECT_EQ(container.findDescriptor(rows[i].name, lookupTag(rows[i]))->className,
                          rows[i].implementation)
                    << rows[i].number;
            } else if (i > failing) {
                EXPECT_THROW(container.findDescriptor(rows[i].name, lookupTag(rows[i])),
                             ResolvingDependenciesException)
                    << rows[i].number;
            }
        }
    }
}

TEST(ComposeApplication, GivesANewSettingsFileManagerForEveryResolve) {
    QPlimbContainer container;
    composeApplication(container);
    QObject* first = container.resolve("IConfigurationFileManager", "*");
    QObject* second = container.resolve("IConfigurationFileManager", "*");
    ASSERT_NE(first, nullptr);
    // Both objects are alive at this point, so different addresses do mean different objects.
    // Deleting the first before the second resolve could let its address be used again.
    EXPECT_NE(first, second);
    EXPECT_NE(qobject_cast<IConfigurationFileManager*>(first), nullptr);
    // Ownership passes to the caller, which is why the test deletes both objects itself.
    EXPECT_FALSE(container.owns(first));
    delete first;
    delete second;
}

// The files are added on top of the three ordinary ones, and the two names are the values the
// driver is expected to print.
struct ModeCase {
    QStringList files;
    const char* configurationFile;
    const char* localizationManager;
};

// GoogleTest finds this function through the namespace of ModeCase, so it has to stay beside the
// type. It makes a failing case show its file names.
void PrintTo(const ModeCase& modeCase, std::ostream* out) {
    *out << (modeCase.files.isEmpty() ? "no fixed files" : qPrintable(modeCase.files.join(" and ")));
}

class CatalogueMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CatalogueMode, IsFixedOnlyWithBothFixedFiles) {
    ProgramFolder folder;
    for (const char* name : {"locale_ui.ini", "locale_products.ini", "updater.xml"})
        folder.copyData(name);
    // The fixed files are copies of the ordinary ones under other names, so only their presence
    // can change the outcome. Any name other than "updater_fixed.xml" receives the product texts,
    // so a further kind of file would need its own branch.
    for (const QString& name : GetParam().files)
        folder.copyData(name == "updater_fixed.xml" ? "updater.xml" : "locale_products.ini", name);
    const ProgramFolder::Run run = folder.run("compose");
    EXPECT_EQ(run.value("configuration file"), GetParam().configurationFile)
        << qPrintable(run.lines.join('\n'));
    EXPECT_EQ(run.value("localization manager"), GetParam().localizationManager);
}

// The cases are the four combinations of two files: neither, each one alone, and both.
INSTANTIATE_TEST_SUITE_P(
    FixedFiles, CatalogueMode,
    ::testing::Values(ModeCase{{}, "UpdaterConfigurationFile", "LocalizationManager"},
                      ModeCase{{"updater_fixed.xml"}, "UpdaterConfigurationFile", "LocalizationManager"},
                      ModeCase{
                          {"locale_products_fixed.ini"}, "UpdaterConfigurationFile", "LocalizationManager"},
                      ModeCase{{"updater_fixed.xml", "locale_products_fixed.ini"},
                               "FixedUpdaterConfigurationFile",
                               "FixedLocalizationManager"}));

class DeliveredCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"locale_ui.ini", "locale_products.ini", "updater.xml"})
            folder.copyData(name);
        // The delivered text is in place for both tests, whatever the catalogue beside it, so
        // "products text" shows whether the pair is taken or left as a whole.
        folder.write("Bases/locale_products.ini", "Workstations=Delivered workstations\n");
    }

    QByteArray shippedCatalogue() const {
        QFile file(GUI_DATA_DIR "/updater.xml");
        // A fatal assertion can't be used in a function that returns a value. If opening fails,
        // the failure is recorded and the result is empty.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    ProgramFolder folder;
};

TEST_F(DeliveredCatalogue, AValidPairInBasesIsUsed) {
    QByteArray delivered = shippedCatalogue();
    // Starting from the shipped catalogue keeps the delivered one valid, with the page name as the
    // mark that tells them apart.
    delivered.replace("<name>Workstations</name>", "<name>DeliveredPage</name>");
    folder.write("Bases/updater.xml", delivered);
    const ProgramFolder::Run run = folder.run("compose");
    EXPECT_TRUE(run.lines.contains("page: DeliveredPage")) << qPrintable(run.lines.join('\n'));
    // The list is searched for a whole line, and its absence shows that the delivered catalogue
    // replaces the shipped pages and is not merged with them.
    EXPECT_FALSE(run.lines.contains("page: Workstations"));
    EXPECT_EQ(run.value("products text"), "Delivered workstations");
}

TEST_F(DeliveredCatalogue, AMalformedCatalogueInBasesIsNotUsed) {
    // The text breaks off with three elements still open, so it is not well-formed XML.
    folder.write("Bases/updater.xml", "<main><page><name>Broken");
    const ProgramFolder::Run run = folder.run("compose");
    EXPECT_TRUE(run.lines.contains("page: Workstations")) << qPrintable(run.lines.join('\n'));
    // The delivered text file is intact, yet its text must not appear: rejecting the catalogue
    // also rejects the texts that came with it.
    EXPECT_EQ(run.value("products text"), "Workstations");
}

} // namespace
