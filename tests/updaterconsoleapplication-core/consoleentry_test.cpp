// The console entry: composition failures, the catalogue that the composition chooses (fixed, normal or
// delivered) and the exit codes of run().
#include "consoledriverfixture.h"

using ConsoleEntryTest = ConsoleDriverTest;

namespace {

// A catalogue with one product "Item" whose one update item names the component.
QByteArray catalogue(const char* component) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<main><page><name>P</name><group><name>G</name>"
               "<element><name>Item</name><version>Item 1</version><updates><tree>index/u1313g.xml</tree>"
               "<component>") +
           component + "</component><App>A1</App></updates></element></group></page></main>\n";
}

} // namespace

TEST_F(ConsoleEntryTest, InitializationFailureEndsWithMinusOne) {
    for (const char* text : {"View signals initialize failed", ""}) {
        SCOPED_TRACE(text);
        setEnvironment(QStringLiteral("REPLIVO_FAKE_COMPOSE_FAIL"), QLatin1String(text));
        QFile::remove(recordFile());
        const ConsoleResult result = runUpdate();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 255);
        EXPECT_EQ(result.out.toStdString(), "");
        EXPECT_EQ(result.err.toStdString(),
                  std::string("Replivo system error occured\nError: ") + text + "\n");
        // The console run does not start and the processor is not shut down.
        EXPECT_EQ(record(), QStringList{"run=-1"});
    }
}

// Mend: a malformed catalogue raises ArgumentException (or std::runtime_error for text that is no XML)
// while loading; it is reported like an initialization failure and run() returns its framework code
// instead of letting it out.
TEST_F(ConsoleEntryTest, MalformedCatalogueIsReportedNotThrown) {
    struct Row {
        QByteArray catalogue;
        const char* error;
    };
    const Row rows[] = {
        {"<other/>", "Initialization XML file error"},
        {"<main><page><name>P</name>", "Cannot load configuration file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        ConsoleProgram::write(console.programFolder(), QStringLiteral("updater.xml"), row.catalogue);
        QFile::remove(recordFile());
        const ConsoleResult result = runUpdate();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 0x72); // 0x80000072, the code of a standard exception
        EXPECT_EQ(result.err.toStdString(),
                  std::string("Replivo system error occured\nError: ") + row.error + "\n");
        EXPECT_EQ(runResult(), QString::number(static_cast<int>(0x80000072u)));
        EXPECT_EQ(record(), QStringList{"run=" + runResult()});
    }
}

TEST_F(ConsoleEntryTest, CatalogueChoice) {
    struct Row {
        const char* name;
        QMap<QString, QByteArray> files; // program folder files
        const char* component;
    };
    const Row rows[] = {
        {"normal", {{"updater.xml", catalogue("NORMAL")}}, "NORMAL"},
        {"fixed",
         {{"updater.xml", catalogue("NORMAL")},
          {"updater_fixed.xml", catalogue("FIXED")},
          {"locale_products_fixed.ini", "Item=Item\n"}},
         "FIXED"},
        // Fixed mode needs both files.
        {"fixed catalogue alone",
         {{"updater.xml", catalogue("NORMAL")}, {"updater_fixed.xml", catalogue("FIXED")}},
         "NORMAL"},
        {"delivered",
         {{"updater.xml", catalogue("NORMAL")},
          {"Bases/updater.xml", catalogue("DELIVERED")},
          {"Bases/locale_products.ini", "Item=Item\n"}},
         "DELIVERED"},
        // A delivered catalogue that does not parse is not taken into use.
        {"delivered broken",
         {{"updater.xml", catalogue("NORMAL")},
          {"Bases/updater.xml", "<main><page>"},
          {"Bases/locale_products.ini", "Item=Item\n"}},
         "NORMAL"},
    };
    ConsoleProgram::write(console.work(), QStringLiteral("cfg.ini"),
                          readText(QStringLiteral(REPLIVO_DATA_DIR "/updater.ini")).toUtf8() +
                              "\n[ComponentSettings]\nItem=true\n");
    const QStringList extra = {"updater_fixed.xml", "locale_products_fixed.ini", "Bases/updater.xml",
                               "Bases/locale_products.ini"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString& file : extra)
            QFile::remove(QDir(console.programFolder()).filePath(file));
        for (auto file = row.files.cbegin(); file != row.files.cend(); ++file)
            ConsoleProgram::write(console.programFolder(), file.key(), file.value());
        QFile::remove(recordFile());
        const ConsoleResult result = runUpdate();
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_TRUE(record().contains(
            QStringLiteral("entry index/u1313g.xml|%1||1|15").arg(QLatin1String(row.component))))
            << record().join(QLatin1Char('\n')).toStdString();
    }
}
