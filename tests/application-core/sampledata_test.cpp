// The sample files installed into the program folder (data/): the catalogue parses and loads, and the
// text tables hold a text for every line they carry, for the catalogue's pages, groups and products, and
// for the result keys.
#include "configuration/updaterconfigurationfile.h"
#include "configuration/updaterconfigurationloader.h"
#include "localization/localizationmanager.h"
#include "localization/texttable.h"
#include "settings/updaterconfigurationmodel.h"

#include <QFile>
#include <QSet>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

// The repository's data/ folder, beside tests/.
const QString dataFolder = QStringLiteral(CORE_TEST_DATA "/../../../data");

// The initializer fills the struct by position, so the order matters: interface texts, products
// texts, then the products texts under Bases.
LocalizationManagerParameters sampleTables() {
    return {dataFolder + "/locale_ui.ini", dataFolder + "/locale_products.ini",
            dataFolder + "/Bases/locale_products.ini"};
}

TEST(SampleData, TheCatalogueParsesIntoPagesGroupsProductsAndFidgeties) {
    UpdaterConfigurationFile file(dataFolder + "/updater.xml");
    ASSERT_TRUE(file.validate(dataFolder + "/updater.xml"));
    const ConfigurationData data = file.read();
    EXPECT_GE(data.pages.size(), 2);
    EXPECT_FALSE(data.fidgeties.isEmpty());
    // Declared outside the page loop, so a name repeated on another page or in another group fails
    // too. Element names become dynamic properties of one settings object, where a second one
    // would overwrite the first.
    QSet<QString> names;
    for (const PageRecord& page : data.pages) {
        EXPECT_FALSE(page.name.isEmpty());
        EXPECT_FALSE(page.groups.isEmpty()) << page.name.toStdString();
        for (const GroupRecord& group : page.groups) {
            EXPECT_FALSE(group.name.isEmpty());
            for (const ElementRecord& element : group.elements) {
                // The name is a property name and a table key: plain ASCII, unique.
                EXPECT_EQ(QString::fromLatin1(element.name.toLatin1()), element.name);
                EXPECT_FALSE(element.name.contains(' ')) << element.name.toStdString();
                EXPECT_FALSE(names.contains(element.name)) << element.name.toStdString();
                names.insert(element.name);
                EXPECT_FALSE(element.version.isEmpty()) << element.name.toStdString();
                EXPECT_FALSE(element.updates.first().component.isEmpty()) << element.name.toStdString();
            }
        }
    }
    // Lower bounds instead of exact counts let the catalogue grow without a change here.
    EXPECT_GE(names.size(), 4);
}

TEST(SampleData, TheCatalogueLoadsIntoTheModel) {
    UpdaterConfigurationFile file(dataFolder + "/updater.xml");
    UpdaterConfigurationModel model;
    // The loader is a temporary and is gone after this line; the checks below read what it left in
    // the model.
    UpdaterConfigurationLoader(&file).load(&model);
    const auto& entries = model.componentSettings()->components();
    // The component list, the element map and the dynamic properties must agree in size, so an
    // element registered in just one or two of them fails here. Declared properties such as
    // ApplicationsOs are not among the dynamic ones and do not disturb the count.
    EXPECT_EQ(entries.size(), model.elementMap().size());
    EXPECT_EQ(model.componentSettings()->dynamicPropertyNames().size(), entries.size());
    EXPECT_FALSE(model.fidgetyMap().isEmpty());
}

TEST(SampleData, EveryCatalogueNameHasAProductsText) {
    UpdaterConfigurationFile file(dataFolder + "/updater.xml");
    LocalizationManager texts(sampleTables());
    QStringList keys;
    for (const PageRecord& page : file.pages()) {
        // A page P with a group G and an element E asks for the keys P, P_button, P_G_Header and
        // E. Header keys carry the page name, so groups of the same name on two pages have
        // separate texts.
        keys << page.name << page.name + "_button";
        for (const GroupRecord& group : page.groups) {
            keys << page.name + "_" + group.name + "_Header";
            for (const ElementRecord& element : group.elements)
                keys << element.name;
        }
    }
    for (const QString& key : keys)
        EXPECT_FALSE(texts.lookup(key, "").isEmpty()) << key.toStdString();

    // and the products table names nothing that the catalogue lacks
    QSettings products(dataFolder + "/locale_products.ini", QSettings::IniFormat);
    // The opposite direction: a text left behind after its page, group or element was removed from
    // the catalogue fails here.
    for (const QString& key : products.allKeys())
        EXPECT_TRUE(keys.contains(key)) << key.toStdString();
}

TEST(SampleData, TheUiTableNamesTheLanguageAndTheResults) {
    LocalizationManager texts(sampleTables());
    EXPECT_TRUE(texts.hasUiFile());
    EXPECT_EQ(texts.language(), "en");
    // These are table keys, not display text: the first one is written with underscores and reads
    // back as a text with spaces.
    const char* results[] = {"Retranslation_successful", "All_files_are_up-to-date",
                             "New_bases_description_detected._Please,_update_you_version_of_Replivo",
                             "Operation_cancelled", "Something_gone_wrong"};
    for (const char* key : results)
        EXPECT_FALSE(texts.lookup(key, "Results").isEmpty()) << key;
    EXPECT_EQ(texts.lookup("Retranslation_successful", "Results"), "Retranslation successful");
    EXPECT_EQ(texts.lookup("Show updater", "TrayMenu"), "Show Replivo");
    EXPECT_EQ(texts.lookup("UpdLastText", ""), "Last update: ");
}

// Every "key=value" line of a table must read back as a non-empty text: an unquoted comma would turn the
// value into a list, which reads as nothing.
TEST(SampleData, EveryLineOfTheTablesReadsBack) {
    for (const char* name : {"/locale_ui.ini", "/locale_products.ini"}) {
        QFile file(dataFolder + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray content = file.readAll();
        // A byte order mark would become part of the first line, and so of its key or comment
        // sign.
        EXPECT_FALSE(content.startsWith("\xef\xbb\xbf")) << name;
        const TextTable table(file.fileName());
        int lines = 0;
        for (const QByteArray& raw : content.split('\n')) {
            // trimmed() also removes a carriage return, so tables with CRLF line ends can be read
            // as well.
            const QByteArray line = raw.trimmed();
            if (line.isEmpty() || line.startsWith(';'))
                continue;
            // The key ends at the first equals sign, so the value may contain more of them. A line
            // without one gives -1 and a line starting with one gives 0, and both end the test.
            // That includes a plain [section] header, so the tables have to stay flat.
            const int equals = line.indexOf('=');
            ASSERT_GT(equals, 0) << name << ": " << line.constData();
            const QString key = QString::fromUtf8(line.left(equals).trimmed());
            EXPECT_FALSE(table.value(key).isEmpty()) << name << ": " << line.constData();
            ++lines;
        }
        // Keeps a table made up of comments and blank lines from passing without a single lookup.
        EXPECT_GT(lines, 5) << name;
    }
}

} // namespace
