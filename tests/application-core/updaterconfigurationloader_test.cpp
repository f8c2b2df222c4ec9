// The catalogue loader: how a catalogue fills the model's element map, product entries, product
// properties and fidgety map, and what happens with missing and malformed catalogues.
#include "common/argumentexception.h"
#include "configuration/updaterconfigurationfile.h"
#include "configuration/updaterconfigurationloader.h"
#include "settings/updaterconfigurationmodel.h"

#include "qplimbcontainer.h"
#include "qplimbpointer.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

class UpdaterConfigurationLoaderTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running, so no test works with a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Loads the catalogue text into the model through a catalogue file on disk.
    void load(const QByteArray& xml) {
        // The counter gives each load its own file, updater1.xml, updater2.xml and so on, so a
        // second load in one test does not overwrite the first.
        const QString path = folder.filePath(QString("updater%1.xml").arg(++files));
        QFile file(path);
        // A fatal assertion leaves only this helper: the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
        // Has to come before the catalogue reads the path, since written bytes may still sit in
        // the buffer and the reader would then see a short file.
        file.close();
        // The catalogue and the loader end with this method, so what the tests check afterwards is
        // held by the model alone.
        UpdaterConfigurationFile catalogue(path);
        UpdaterConfigurationLoader(&catalogue).load(&model);
    }

    // "name/group/page" of every product entry, in order.
    QString entries() const {
        QStringList parts;
        // Entries are listed with repeats, so two of the same name stay visible here although the
        // element map holds just one.
        for (const auto& entry : model.componentSettings()->components())
            parts << entry->name + "/" + entry->group + "/" + entry->page;
        return parts.join(" ");
    }
    // Gives null if there is no such property or it holds another type, so a missing product shows
    // up as a failed pointer comparison.
    BindableBool* flagProperty(const char* name) const {
        return model.componentSettings()->property(name).value<BindableBool*>();
    }

    QTemporaryDir folder;
    int files = 0;
    UpdaterConfigurationModel model;
};

TEST_F(UpdaterConfigurationLoaderTest, FillsTheElementMapEntriesAndProductProperties) {
    load("<main><page><name>P1</name>"
         "<group><name>G1</name><element><name>A</name><version>1.0</version>"
         "<updates><tree>index/u1313g.xml</tree><component>X;Y</component><App>AppA</App></updates></element>"
         "</group>"
         "<group><name>G2</name><element><name>B</name><version>2.0</version></element></group>"
         "</page></main>");
    const auto& elements = model.elementMap();
    // keys() comes back sorted by name, whatever the order in the catalogue.
    EXPECT_EQ(elements.keys(), QStringList({"A", "B"}));
    EXPECT_EQ(elements["A"].version, "1.0");
    // The single updates element of A is expected to come back as two items; the checks below look
    // at the first, which carries the component list and the App text.
    ASSERT_EQ(elements["A"].updates.size(), 2);
    EXPECT_EQ(elements["A"].updates[0].component, "X;Y");
    EXPECT_EQ(elements["A"].updates[0].App, "AppA");
    EXPECT_EQ(entries(), "A/G1/P1 B/G2/P1");

    const auto& list = model.componentSettings()->components();
    // Addresses are compared and not values: the property must lead to the flag inside the entry,
    // so that a change made through one is seen through the other.
    EXPECT_EQ(flagProperty("A"), &list[0]->selected);
    EXPECT_EQ(flagProperty("B"), &list[1]->selected);
    // Loading a catalogue chooses no product.
    EXPECT_FALSE(list[0]->selected.value());
    // Covers the names of all dynamic properties, so a stray extra property would fail as well.
    EXPECT_EQ(model.componentSettings()->dynamicPropertyNames(), QList<QByteArray>({"A", "B"}));
    EXPECT_TRUE(model.fidgetyMap().isEmpty());
}

TEST_F(UpdaterConfigurationLoaderTest, ALaterElementOfTheSameNameTakesTheMapEntryAndTheProperty) {
    load("<main><page><name>P</name><group><name>G1</name><element><name>A</name><version>1</version></"
         "element>"
         "</group><group><name>G2</name><element><name>A</name><version>2</version></element></group></page>"
         "</main>");
    // The map keeps one record per name, so the record from G2 with version 2 replaces the one
    // from G1, while the list of entries below keeps both.
    EXPECT_EQ(model.elementMap().size(), 1);
    EXPECT_EQ(model.elementMap()["A"].version, "2");
    EXPECT_EQ(entries(), "A/G1/P A/G2/P");
    // By name only the second entry's flag can be reached now; the first is still in the list but
    // no longer behind the property.
    EXPECT_EQ(flagProperty("A"), &model.componentSettings()->components()[1]->selected);
}

TEST_F(UpdaterConfigurationLoaderTest, FillsTheFidgetyMapALaterTreeWinning) {
    load("<main><fidgeties><updates><tree>1</tree><component>F1</component></updates>"
         "<updates><tree>2</tree><component>F2</component></updates></fidgeties>"
         "<fidgeties><updates><tree>1</tree><component>F3</component></updates></fidgeties></main>");
    // Tree 1 occurs in both fidgeties blocks. The later F3 replaces F1 and is not joined to it,
    // and tree 2 keeps F2.
    EXPECT_EQ(model.fidgetyMap().size(), 2);
    EXPECT_EQ(model.fidgetyMap()["1"], "F3");
    EXPECT_EQ(model.fidgetyMap()["2"], "F2");
}

TEST_F(UpdaterConfigurationLoaderTest, LoadingAgainAddsToWhatIsThere) {
    const QByteArray xml = "<main><page><group><element><name>A</name></element></group></page></main>";
    load(xml);
    load(xml);
    // The page and group have no name, so those parts are empty and leave only the slashes. Both
    // loads add an entry for the same product.
    EXPECT_EQ(entries(), "A// A//");
    // A reload that should replace the products has to clear them first; without this the third
    // load would leave three entries.
    model.componentSettings()->clearComponents();
    load(xml);
    EXPECT_EQ(entries(), "A//");
    // After the clearing, the property must point into the new entry and not at the flag of one
    // that was removed.
    EXPECT_EQ(flagProperty("A"), &model.componentSettings()->components()[0]->selected);
}

TEST_F(UpdaterConfigurationLoaderTest, AMissingCatalogueLoadsNothing) {
    UpdaterConfigurationFile missing(folder.filePath("missing.xml"));
    // The unreadable file yields an empty catalogue, so the loader has nothing to add and throws
    // nothing.
    UpdaterConfigurationLoader(&missing).load(&model);
    EXPECT_TRUE(model.elementMap().isEmpty());
    EXPECT_TRUE(model.componentSettings()->components().isEmpty());
}

struct MalformedCase {
    const char* name;
    QByteArray xml;
    const char* message;
};

TEST_F(UpdaterConfigurationLoaderTest, AMalformedCatalogueThrowsItsTextAndLoadsNothing) {
    // The last two texts contain a complete element A before or despite the fault, so a loader
    // that filled the model while still parsing would leave A behind and be caught.
    const MalformedCase cases[] = {
        {"not XML", "updater", "Cannot load configuration file"},
        {"unclosed page", "<main><page><group><element><name>A</name></element></group>",
         "Cannot load configuration file"},
        {"wrong root", "<config><page><group><element><name>A</name></element></group></page></config>",
         "Initialization XML file error"},
    };
    // One model serves all the cases without a reset, because each case must leave it empty for
    // the next.
    for (const MalformedCase& c : cases) {
        try {
            load(c.xml);
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
        EXPECT_TRUE(model.elementMap().isEmpty()) << c.name;
        EXPECT_TRUE(model.componentSettings()->components().isEmpty()) << c.name;
    }
}

// The composition root registers the catalogue file as an instance and lets the container build the loader.
TEST_F(UpdaterConfigurationLoaderTest, TheContainerBuildsItOverTheRegisteredCatalogueFile) {
    const QString path = folder.filePath("updater.xml");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<main><page><name>P</name><group><name>G</name><element><name>A</name></element></group>"
               "</page></main>");
    file.close();
    QPlimbContainer container;
    // The loader's constructor needs a catalogue file, which the container finds under this
    // interface, so the registration must be in place before the loader is resolved below.
    container.registerInstance<IUpdaterConfigurationFile, UpdaterConfigurationFile>(
        new UpdaterConfigurationFile(path), "");
    container.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
    QPlimbPointer<IUpdaterConfigurationLoader> loader(&container, "*");
    // A failed resolve must end the test here, as the next line goes through the pointer.
    ASSERT_FALSE(loader.isNull());
    loader->load(&model);
    EXPECT_EQ(entries(), "A/G/P");
}

TEST_F(UpdaterConfigurationLoaderTest, RefusesNullArguments) {
    // A missing catalogue raises no error by itself, so the exception below can only come from the
    // null model, even with nothing to load.
    UpdaterConfigurationFile missing(folder.filePath("missing.xml"));
    try {
        UpdaterConfigurationLoader(&missing).load(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "model");
    }
    try {
        // A null catalogue is refused at construction already, not at the first load.
        UpdaterConfigurationLoader loader(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "configFile");
    }
}

} // namespace
