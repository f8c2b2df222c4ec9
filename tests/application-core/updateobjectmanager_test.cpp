// The update-object manager: the download request built from the chosen products, the standard and
// requested entries, the App filters and the "SUPD" rule.
#include "common/argumentexception.h"
#include "fakereportsmanager.h"
#include "fakeupdateprocessor.h"
#include "platform/thread.h"
#include "reports/ireportsmanager.h"
#include "settings/updaterconfigurationmodel.h"
#include "updateobjects/updateobjectmanager.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// Keeps the journal texts it is given.
class RecordingReportsManager : public StubReportsManager {
public:
    // Lines pile up in call order across calls, so a test that runs several cases has to clear the
    // list before each one.
    void appendJournal(QString text) override { journal.append(text); }

    QStringList journal;
};

// Keeps the download request it is started with.
class RecordingUpdateProcessor : public StubUpdateProcessor {
public:
    // Each call adds a whole map, so the size of the list tells how often the slot ran and not
    // just that it ran.
    void startLoading(UpdateObjectMap loadingStructures) override { started.append(loadingStructures); }

    QList<UpdateObjectMap> started;
};

// One catalogue product as a case describes it. An updates item with an empty tree is expected
// under the primary index: {"", "D", ""} ends up in the entry for index/u0607g.xml.
struct Product {
    QString name;
    QString version;
    QList<UpdatesItem> updates;
    // An unchosen product adds no entry of its own, yet the App filters still search it: product A
    // is unchosen in the first filter case and supplies the entry with CA.
    bool chosen;
};

using Entry = std::tuple<QString, QString, QString, int, int>; // index, components, filters, type, weight

struct BuildCase {
    const char* name;
    std::vector<Product> products;
    // Index path to a semicolon list of components that get an entry of their own with weight 7.
    // With "F;G" for t/a.xml only F is split off, because no chosen product lists G.
    QMap<QString, QString> fidgeties;
    LoadingStructures request;
    // The order counts as well, also between entries under one key: for the primary index the
    // entry of weight 15 comes before the one of weight 7.
    std::vector<Entry> expected; // in the map's order
    QStringList journal;         // messages of the journal lines
};

// The defaults leave out trees, filters and the AES-256 limit, so a case spells out only the part
// of the request it is about.
LoadingStructures request(bool standard, QMap<int, QStringList> trees = {}, QList<QString> filters = {},
                          bool aes256 = false) {
    LoadingStructures r;
    r.addStandardComponents = standard;
    r.trees = trees;
    r.appFilters = filters;
    r.aes256 = aes256;
    return r;
}

// Every case expects this entry, even the empty request, and it comes first because its empty key
// sorts before any path.
const Entry NoIndex{"", "", "", 2, 1};
// Must agree with the folder and file name that SetUp() writes into the model; change one without
// the other and the cases that expect this key fail.
const QString Primary = "index/u0607g.xml";
const QString Updater = "updaters/updater.xml";

// Components under one index are merged without repeats: A;B from P1 and B;C;F from P2 give A;B;C
// plus the split-off F, while Z of the unchosen P3 stays out. An App filter must equal a whole
// item of the product's App list, so F does not match "FF;F2", and an item that lists F without a
// component is passed over for the next one. SUPD under another index brings in the updater entry
// with its own filter and weight 2, unless the request already has SUPD under the updater index.
const BuildCase Cases[] = {
    {"an empty request gives the entry without index", {}, {}, request(false), {NoIndex}, {}},
    {"the standard components",
     {},
     {},
     request(true),
     {NoIndex, {"index/u1901g.xml", "Updater;TVSCRL;TRPC", "", 0, 1}},
     {}},
    {"requested trees",
     {},
     {},
     request(false, {{2, {"C"}}, {0, {"U1", "U2"}}, {1, {"A", "B"}}}),
     {NoIndex,
      {Primary, "A;B", "", 1, 20},
      {"index/u1313g.xml", "C", "", 1, 20},
      {Updater, "U1;U2", "", 1, 20}},
     {}},
    {"a chosen product's components split by the fidgeties",
     {{"P", "1.0", {{"", "X;Y", ""}}, true}},
     {{Primary, "Y"}},
     request(false),
     {NoIndex, {Primary, "X", "", 1, 15}, {Primary, "Y", "", 1, 7}},
     {}},
    {"products share their index entries without repeats",
     {{"P1", "1", {{"t/a.xml", "A;B", ""}, {"t/b.xml", "", ""}}, true},
      {"P2", "1", {{"t/a.xml", "B;C;F", ""}, {"", "D", ""}}, true},
      {"P3", "1", {{"t/a.xml", "Z", ""}}, false}},
     {{"t/a.xml", "F;G"}},
     request(false),
     {NoIndex,
      {Primary, "D", "", 1, 15},
      {Primary, "", "", 1, 7},
      {"t/a.xml", "A;B;C", "", 1, 15},
      {"t/a.xml", "F", "", 1, 7}},
     {}},
    {"an App filter takes the first listing product with a component",
     {{"A", "1.0", {{"", "", "F"}, {"index/x.xml", "CA", "G;F"}}, false},
      {"B", "1.0", {{"", "CB", "F"}}, false}},
     {},
     request(false, {}, {"F"}),
     {NoIndex, {"index/x.xml", "CA", "", 1, 25}},
     {"Found application 'A' for App filter 'F'"}},
    {"an AES-256 App filter takes only AES-256 products",
     {{"A", "1.0", {{"index/x.xml", "CA", "F"}}, false}, {"B", "2.0 AES-256", {{"", "CB", "F"}}, false}},
     {},
     request(false, {}, {"F", "G"}, true),
     {NoIndex, {Primary, "CB", "", 1, 25}},
     {"Found application 'B' for App filter 'F'", "Unable to find application for App filter 'G'"}},
    {"an App filter that lists no product is noted and skipped",
     {{"A", "1.0", {{"", "CA", "FF;F2"}}, false}},
     {},
     request(false, {}, {"F"}),
     {NoIndex},
     {"Unable to find application for App filter 'F'"}},
    {"SUPD listed elsewhere adds the updater entry",
     {},
     {},
     request(false, {{1, {"A", "SUPD"}}}),
     {NoIndex, {Primary, "A;SUPD", "", 1, 20}, {Updater, "SUPD", "Updater=*.*.*.*", 1, 2}},
     {}},
    {"SUPD listed under the updater index adds nothing",
     {},
     {},
     request(false, {{0, {"SUPD"}}, {1, {"SUPD"}}}),
     {NoIndex, {Primary, "SUPD", "", 1, 20}, {Updater, "SUPD", "", 1, 20}},
     {}},
};

class UpdateObjectManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Together these two settings form the path "index/u0607g.xml", which stands in for an
        // empty tree.
        model.sdkSettings()->PrimaryIndexRelativeUrlPath()->setValue(QString("index"));
        model.sdkSettings()->PrimaryIndexFileName()->setValue(QString("u0607g.xml"));
    }

    // Enters a product in the three places the catalogue loader fills: the element map with its
    // updates, the list of entries with the chosen flag, and the property that finds the flag by
    // product name.
    void addProduct(const Product& product) {
        model.insertComponent(product.name, ElementRecord{product.name, product.version, product.updates});
        auto entry = QSharedPointer<ComponentEntry>::create();
        entry->name = product.name;
        entry->selected.setValue(product.chosen);
        model.componentSettings()->components().append(entry);
        // The property holds the address of the flag inside the entry, not a copy. The list's
        // shared pointer keeps the entry alive, so the append above is what keeps this address
        // valid after the method returns.
        model.componentSettings()->setProperty(product.name.toLatin1().constData(),
                                               QVariant::fromValue(&entry->selected));
    }

    UpdaterConfigurationModel model;
    RecordingReportsManager reports;
};

TEST_F(UpdateObjectManagerTest, BuildsTheDownloadRequest) {
    // A tab, the thread number in hex, the tag rp and the message, which is the only captured
    // part. The thread number differs between runs and so is checked for its form only.
    const QRegularExpression sourced("^\\t0x[0-9a-f]+\\trp\\t(.*)$");
    for (const BuildCase& c : Cases) {
        SCOPED_TRACE(c.name);
        UpdaterConfigurationModel& m = model;
        // One model serves all the cases, so the entries and elements of the case before must go
        // first; otherwise its chosen products would add components to this result.
        m.componentSettings()->clearComponents();
        m.elementMap().clear();
        m.fidgetyMap() = c.fidgeties;
        reports.journal.clear();
        for (const Product& product : c.products)
            addProduct(product);

        UpdateObjectManager manager(&model, &reports);
        const UpdateObjectMap result = manager.build(c.request);
        // Flattening the map to tuples lets one comparison cover keys, order, number of entries
        // and all four fields.
        std::vector<Entry> entries;
        for (auto entry = result.cbegin(); entry != result.cend(); ++entry)
            entries.emplace_back(entry.key(), entry.value().components, entry.value().filters,
                                 entry.value().type, entry.value().weight);
        EXPECT_EQ(entries, c.expected);

        QStringList messages;
        for (const QString& line : reports.journal) {
            const QRegularExpressionMatch match = sourced.match(line);
            EXPECT_TRUE(match.hasMatch()) << line.toStdString();
            messages.append(match.captured(1));
        }
        EXPECT_EQ(messages, c.journal);
    }
}

TEST_F(UpdateObjectManagerTest, AnUnknownTreeIsRefused) {
    UpdateObjectManager manager(&model, &reports);
    // The trees used above are 0, 1 and 2. In the sorted tree map -1 comes before the valid tree 1
    // and the others after it, so the refusal may not depend on whether a valid tree was handled
    // first.
    for (int tree : {-1, 3, 5}) {
        SCOPED_TRACE(tree);
        try {
            manager.build(request(true, {{1, {"A"}}, {tree, {"B"}}}));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Unsupported index type");
        }
    }
}

TEST_F(UpdateObjectManagerTest, NeedsAModelAndAReportsManager) {
    const struct {
        IUpdaterConfigurationModel* model;
        IReportsManager* reports;
        // The exception text is the name of the parameter that was null; each case leaves out one
        // argument and gives the other.
        const char* text;
    } cases[] = {{nullptr, &reports, "model"}, {&model, nullptr, "reportsManager"}};
    for (const auto& c : cases) {
        try {
            UpdateObjectManager manager(c.model, c.reports);
            ADD_FAILURE() << "no exception";
        } catch (const ArgumentException& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
    }
}

// The front ends hand the built map on through the processor's slot, by signature as well as directly.
TEST_F(UpdateObjectManagerTest, TheBuiltRequestIsWhatTheProcessorStarts) {
    UpdateObjectManager manager(&model, &reports);
    const UpdateObjectMap built = manager.build(request(true, {{1, {"A"}}}));
    RecordingUpdateProcessor processor;
    // The slot is looked up at run time by its name and the written type name in Q_ARG, so a
    // change to either makes the call return false. The direct connection runs the slot before
    // this line returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(&processor, "startLoading", Qt::DirectConnection,
                                          Q_ARG(UpdateObjectMap, built)));
    // Has to stop the test on failure, since first() below needs a list that is not empty.
    ASSERT_EQ(processor.started.size(), 1);
    EXPECT_EQ(processor.started.first().size(), built.size());
    // values() counts all entries under the key, which value() on the next line would not reveal
    // if there were two.
    EXPECT_EQ(processor.started.first().values(Primary).size(), 1);
    EXPECT_EQ(processor.started.first().value(Primary).components, QString("A"));
}

TEST_F(UpdateObjectManagerTest, LogLineNamesTheThreadAndTheSource) {
    const struct {
        // An empty message or an empty tag keeps its tabs, and a tab inside the message passes
        // through unchanged, so the line is plain joining without escaping.
        QString message;
        QString tag;
    } cases[] = {{"Download info", "rp"}, {"", "Rpvo"}, {"a\tb", ""}};
    // logLine() runs on this same thread, so the numbers agree. On thread 255 the first line would
    // be a tab, 0xff, a tab, rp, a tab and "Download info".
    const QString thread = QString::number(platform::current_thread_id(), 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        reports.journal.clear();
        UpdateObjectManager::logLine(&reports, c.message, c.tag);
        EXPECT_EQ(reports.journal, QStringList{"\t0x" + thread + "\t" + c.tag + "\t" + c.message});
    }
    // A null reports manager is refused with an exception; the line is not silently dropped.
    EXPECT_THROW(UpdateObjectManager::logLine(nullptr, "x", "rp"), ArgumentException);
}

} // namespace
