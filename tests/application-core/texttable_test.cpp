// One INI text table: what the reader makes of the lines of a UTF-8 table.
#include "localization/texttable.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes small INI tables to disk and checks what TextTable gives for one key of each. The value
// cases run through the same steps: a fresh temporary folder, the bytes written and closed, a
// table built on the path, one lookup. The remaining tests cover paths that cannot be opened and
// the way a context and a key are joined into the full key.
struct ValueCase {
    const char* name;
    // The literal ends at its first zero byte. The crafted rows therefore hold \0 as two
    // characters, a backslash and a digit, which is the escaped form inside an INI file.
    QByteArray content;
    const char* key;
    // An empty text stands both for a key that is absent and for a value that is refused; value()
    // gives the same result for the two.
    QString expected;
};

TEST(TextTable, ReadsValuesOfTheGeneralSectionAsUtf8) {
    const ValueCase cases[] = {
        {"plain value", "Ok=OK\n", "Ok", "OK"},
        {"UTF-8 text", "Ok=\xd0\x93\xd0\xbe\xd1\x82\xd0\xbe\xd0\xb2\xd0\xbe\n", "Ok",
         QString::fromUtf8("\xd0\x93\xd0\xbe\xd1\x82\xd0\xbe\xd0\xb2\xd0\xbe")},
        {"context key", "Results:Retranslation_successful=Done\n", "Results:Retranslation_successful",
         "Done"},
        {"key with a blank", "TrayMenu:Show updater=Show\n", "TrayMenu:Show updater", "Show"},
        {"key with a comma and dots", "Results:a._b,_c=x\n", "Results:a._b,_c", "x"},
        {"quoted value with a comma", "Text=\"a, b\"\n", "Text", "a, b"},
        {"quoted value keeps its blanks", "Text=\"Last: \"\n", "Text", "Last: "},
        {"blanks around an unquoted value go", "Text =  a b  \n", "Text", "a b"},
        {"[General] is the general section", "[General]\nOk=OK\n", "Ok", "OK"},
        {"other sections are not looked in", "[Other]\nOk=OK\n", "Ok", ""},
        {"comment lines are skipped", "; Ok=no\nOk=OK\n", "Ok", "OK"},
        {"keys are case-sensitive", "ok=OK\n", "Ok", ""},
        {"CRLF line ends", "Ok=OK\r\nNo=NO\r\n", "No", "NO"},
        {"missing key", "Ok=OK\n", "Cancel", ""},
        // Crafted values (a delivered table is outside input): never decoded, each no text at all.
        {"a string list claiming 1.7 billion entries", "Ok=@Variant(\\0\\0\\0\\xb\\x66\\x66\\x66\\x66)\n",
         "Ok", ""},
        {"a date-time in a time zone without the zone",
         "Ok=@DateTime(\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xd2\\x5&X\\x17\\x3)\n", "Ok", ""},
        {"a byte array", "Ok=@ByteArray(OK)\n", "Ok", ""},
        {"other keys of a crafted table", "Bad=@Variant(\\0\\0\\0\\xb\\x66\\x66\\x66\\x66)\nOk=OK\n", "Ok",
         "OK"},
        {"a doubled @ is one", "Ok=@@home\n", "Ok", "@home"},
    };
    for (const ValueCase& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("table.ini");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        // Closing flushes the buffered bytes; without it the table could read an empty or partial
        // file.
        file.close();
        const TextTable table(path);
        // Presence concerns the file, not the key or its value, so it is expected even where the
        // lookup gives an empty text.
        EXPECT_TRUE(table.isPresent()) << c.name;
        EXPECT_EQ(table.value(c.key), c.expected) << c.name;
    }
}

TEST(TextTable, AMissingOrUnreadableFileIsNotPresentAndEmpty) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missing = folder.filePath("missing.ini");
    // Construction on a missing path must not throw; the failure shows only through isPresent()
    // and the empty lookup.
    const TextTable table(missing);
    EXPECT_FALSE(table.isPresent());
    EXPECT_EQ(table.value("Ok"), "");
    EXPECT_FALSE(TextTable::canOpen(missing));
    EXPECT_FALSE(TextTable::canOpen(folder.path())); // a folder is no table
    EXPECT_FALSE(QFile::exists(missing));            // looking up never creates the file
}

TEST(TextTable, FullKeyJoinsContextAndKey) {
    // Without a context the key stands alone, with no leading colon. With one, the colon form is
    // the same as the keys written in the value cases above.
    EXPECT_EQ(TextTable::fullKey("Ok", ""), "Ok");
    EXPECT_EQ(TextTable::fullKey("Retranslation_successful", "Results"), "Results:Retranslation_successful");
}

} // namespace
