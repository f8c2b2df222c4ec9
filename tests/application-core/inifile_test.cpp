// The system's INI reader and writer: plain files read as QSettings reads them, values written as
// QSettings writes them (byte for byte), what a save keeps of a file, and crafted values, which are
// never decoded from Qt's binary forms.
#include "settings/inifile.h"
#include "settings/initext.h"

#include "testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

IniFile fromText(const QByteArray& text, bool utf8 = false) {
    IniFile file(utf8);
    file.setText(text);
    return file;
}

// Plain files (no marked forms) as QSettings reads them; each case is compared key by key with what
// QSettings itself reads from the same bytes.
TEST(IniFile, ReadsPlainFilesAsQSettingsDoes) {
    const struct {
        const char* name;
        QByteArray text;
        std::vector<const char*> absent; // keys that neither reader may find
    } cases[] = {
        {"sections and keys", "[A]\nx=1\ny=two words\n\n[B]\nx=3\n", {"x", "A/z", "C/x"}},
        {"general section", "top=1\n[General]\nalso=2\n[%General]\nliteral=3\n", {"General/also"}},
        {"blanks, comments, CRLF", "  [S]  \r\n ; note\r\n k = v  ; tail\r\nq=\" a, b \"\r\n", {"S/note"}},
        {"escapes", "[S]\na=\\x43f\\t\\\"q\\\"\\\\\nb=\\0\\x31\\101\nc=x\\\ny\nd=\\q\\x\n", {}},
        {"lists and quotes", "[S]\nl=a, b ,c\nm=\"a,b\"\nn=a\"b\"c\no=,\n", {}},
        {"quotes over line ends", "[S]\nk=\"a\nb\"\nnext=1\n", {"S/b\""}},
        {"escaped keys", "[My%20Section]\nk%3Dx=1\nsub\\key=2\n%U0444=3\nbad%zz=4\n", {}},
        {"duplicates", "[S]\nk=1\n[T]\nk=2\n[S]\nk=3\nj=4\n", {}},
        {"lines without a key", "[S]\njunk\nk=1\n[unclosed\nu=2\n", {}},
        {"cut at the end", "[S]\na=\"open\nb=\\", {"S/b"}},
        {"a blank and a backslash at the end", "[S]\nx=a \\", {}},
        {"UTF-8 and Latin-1 bytes", "[S]\nk=caf\xc3\xa9\n", {}},
        {"marks that are text", "[S]\na=@@at\nb=@plain\nc=@String(with\\0nul)\n", {}},
        {"a general key holding '/'", "A/b=x\nC/d=1\n[C]\nd=2\n", {"b"}},
        {"a key escape of one digit and a blank", "a%4 b=x\nc%+4d=y\n", {"a%4 b"}},
        {"a line without a key name", "=x\nk=1\n", {}},
        {"empty section headers", "k=1\n[]\nj=2\n[\nm=3\n", {"j", "m"}},
    };
    for (const auto& c : cases) {
        for (const bool utf8 : {false, true}) {
            QTemporaryDir folder;
            const QString path = folder.filePath("file.ini");
            writeFile(path, c.text);
            QSettings qt(path, QSettings::IniFormat);
            if (utf8)
                qt.setIniCodec("UTF-8");
            const IniFile ours = fromText(c.text, utf8);
            const QStringList keys = qt.allKeys();
            EXPECT_FALSE(keys.isEmpty()) << c.name;
            for (const QString& key : keys) {
                const QVariant expected = qt.value(key);
                QVariant read;
                // A key QSettings lists but cannot reach (one under "[]") is reached by neither.
                EXPECT_EQ(ours.contains(key), qt.contains(key)) << c.name << ": " << key.toStdString();
                const bool isText = expected.userType() == QMetaType::QString;
                EXPECT_EQ(ours.value(key, read), isText) << c.name << ": " << key.toStdString();
                if (isText) {
                    EXPECT_EQ(read.toString(), expected.toString()) << c.name << ": " << key.toStdString();
                }
            }
            for (const char* key : c.absent) {
                EXPECT_FALSE(qt.contains(key)) << c.name << ": " << key;
                EXPECT_FALSE(ours.contains(key)) << c.name << ": " << key;
            }
        }
    }
}

// Values of every type the settings hold, written group by group as the settings files do. (QSettings
// orders the sections it adds in one process by name, the sections of a file it read in the file's order;
// here the two agree.)
std::vector<std::pair<QString, QVariant>> sampleValues() {
    const QDateTime local(QDate(2024, 2, 29), QTime(23, 59, 58, 999));
    return {
        {"Flags/On", true},
        {"Flags/Off", false},
        {"Numbers/Zero", 0},
        {"Numbers/Negative", -2147483647 - 1},
        {"Numbers/Large", 2147483647},
        {"Products/Name%With Blanks", true},
        {"Products/a/b", false},
        {"Texts/Empty", QString()},
        {"Texts/Plain", QStringLiteral("report.txt")},
        {"Texts/Specials", QStringLiteral(" lead, ;=\"q\" \\ \t\n\r\a\b\f\v end ")},
        {"Texts/Controls", QString::fromUtf16(u"\x01\x1f\x7f"
                                              "1a",
                                              5) +
                               QChar(0) + "0f" + QChar(0) + "g"},
        {"Texts/Unicode", QString::fromUtf16(u"\u00e4\u0444\u20ac\U0001F511 1")},
        {"Texts/At", QStringLiteral("@Variant(not one)")},
        {"Texts/UpperCaseKeysFirst", QStringLiteral("Z")},
        {"Texts/lowerCaseKeysAfter", QStringLiteral("z")},
        {"Times/Time", QTime(13, 45, 10, 250)},
        {"Times/Midnight", QTime(0, 0)},
        {"Times/NoTime", QTime()},
        {"Times/Local", local},
        {"Times/Utc", QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC)},
        {"Times/Offset", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -5400)},
        {"Times/Invalid", QDateTime()},
    };
}

TEST(IniFile, WritesValuesAsQSettingsDoes) {
    QTemporaryDir folder;
    const QString path = folder.filePath("qt.ini");
    IniFile ours;
    QString section;
    std::unique_ptr<QSettings> qt;
    for (const auto& [key, value] : sampleValues()) {
        // One QSettings per section, each synced before the next, as each group is saved on its own.
        if (key.section('/', 0, 0) != section) {
            qt.reset();
            qt = std::make_unique<QSettings>(path, QSettings::IniFormat);
            section = key.section('/', 0, 0);
        }
        qt->setValue(key, value);
        ours.setValue(key, value);
    }
    qt.reset();
    EXPECT_EQ(ours.text().toStdString(), readFile(path).toStdString());

    // Everything reads back as it was written.
    const IniFile again = fromText(ours.text());
    for (const auto& [key, value] : sampleValues()) {
        QVariant read;
        ASSERT_TRUE(again.value(key, read)) << key.toStdString();
        if (value.userType() == QMetaType::Bool || value.userType() == QMetaType::Int)
            EXPECT_EQ(read.toString(), value.toString()) << key.toStdString(); // the text, as stored
        else
            EXPECT_EQ(read, value) << key.toStdString();
        if (value.userType() == QMetaType::QDateTime) {
            EXPECT_EQ(read.toDateTime().timeSpec(), value.toDateTime().timeSpec()) << key.toStdString();
        }
    }
}

TEST(IniFile, ASaveKeepsEverythingItDidNotSet) {
    const QByteArray text = "[Mine]\nb=old\nd=4\n\n[Other]\nx = \"kept as it was\"\n"
                            "crafted=@Variant(\\0\\0\\0\\xb\\x66\\x66\\x66\\x66)\n";
    IniFile file = fromText(text);
    file.setValue("Mine/b", QStringLiteral("new"));
    file.setValue("Mine/a", 1);
    file.setValue("Mine/c", 3);
    file.setValue("Added/k", true);
    EXPECT_EQ(file.text().toStdString(),
              std::string("[Mine]\na=1\nb=new\nc=3\nd=4\n\n[Other]\nx= \"kept as it was\"\n"
                          "crafted=@Variant(\\0\\0\\0\\xb\\x66\\x66\\x66\\x66)\n\n[Added]\nk=true\n"));

    // A value that ended the file inside quotes (here over the lines after it) or in an escape does not
    // take the lines written after it.
    for (const QByteArray& text : {QByteArray("[S]\nq=\"open\n[T]\nr=a\\"), QByteArray("[S]\nq=open\\")}) {
        IniFile cut = fromText(text);
        QVariant before, after, added;
        ASSERT_TRUE(cut.value("S/q", before)) << text.toStdString();
        cut.setValue("U/k", 1);
        const IniFile reread = fromText(cut.text());
        ASSERT_TRUE(reread.value("S/q", after)) << text.toStdString();
        EXPECT_EQ(after, before) << text.toStdString();
        ASSERT_TRUE(reread.value("U/k", added)) << text.toStdString();
        EXPECT_EQ(added.toString(), "1") << text.toStdString();
        EXPECT_FALSE(reread.contains("T/r")) << text.toStdString();
    }
}

TEST(IniFile, SavesThroughATemporaryFileAndReadsAMissingFileAsEmpty) {
    QTemporaryDir folder;
    const QString path = folder.filePath("settings.ini");
    IniFile file;
    EXPECT_TRUE(file.load(path));
    EXPECT_TRUE(file.text().isEmpty());
    file.setValue("S/k", 1);
    ASSERT_TRUE(file.save(path));
    EXPECT_EQ(readFile(path), "[S]\nk=1\n");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"settings.ini"});
    EXPECT_FALSE(file.save(folder.filePath("missing/settings.ini")));
}

// Crafted values: none is decoded from Qt's binary forms; each reads as no value at all, and the rest
// of the file as it is.
TEST(IniFile, CraftedValuesAreNeverDecoded) {
    const QByteArray ok =
        "\\0\\0\\0\\x10\\0\\0\\0\\0\\0\\0%\\x8a\\xd2\\x5&X\\x17"; // a date-time up to its spec
    const struct {
        const char* name;
        QByteArray value;
    } cases[] = {
        {"a string list of 1.7 billion entries", "@Variant(\\0\\0\\0\\xb\\x66\\x66\\x66\\x66)"},
        {"a byte array claiming 4 GiB", "@Variant(\\0\\0\\0\\xc\\xff\\xff\\xff\\xfe)"},
        {"a date-time in a time zone without a zone", "@DateTime(" + ok + "\\x3)"},
        {"a date-time with an unknown spec", "@DateTime(" + ok + "\\x7)"},
        {"a date-time with bytes left over", "@DateTime(" + ok + "\\x1\\0)"},
        {"a date-time cut short", "@DateTime(\\0\\0\\0\\x10\\0)"},
        {"a date-time whose day is out of range",
         "@DateTime(\\0\\0\\0\\x10\\0\\x7f\\xff\\xff\\xff\\xff\\xff\\xff\\xff"
         "\\0\\0\\0\\0\\x1)"},
        {"a time past the end of the day", "@Variant(\\0\\0\\0\\xf\\x5\\x26\\x5c\\0)"},
        {"a time of another type", "@Variant(\\0\\0\\0\\xe\\0\\0\\0\\0)"},
        {"a time with characters above Latin-1", "@Variant(\\0\\0\\0\\xf\\x100\\0\\0\\0)"},
        {"a byte array", "@ByteArray(secret)"},
        {"a rectangle", "@Rect(1 2 3 4)"},
        {"an invalid value", "@Invalid()"},
        {"a list", "a, b"},
    };
    for (const auto& c : cases) {
        const IniFile file = fromText("[S]\nbefore=1\ncrafted=" + c.value + "\nafter=2\n");
        QVariant value = QStringLiteral("unchanged");
        EXPECT_TRUE(file.contains("S/crafted")) << c.name;
        EXPECT_FALSE(file.value("S/crafted", value)) << c.name;
        EXPECT_EQ(value, QStringLiteral("unchanged")) << c.name;
        ASSERT_TRUE(file.value("S/after", value)) << c.name;
        EXPECT_EQ(value, QStringLiteral("2")) << c.name;
        EXPECT_EQ(file.text(), "[S]\nbefore=1\ncrafted=" + c.value + "\nafter=2\n") << c.name;
    }
}

TEST(IniFile, LargeCraftedFilesReadInOnePass) {
    // A hexadecimal escape of a million digits keeps the low 16 bits, as QChar does; a hundred thousand
    // sections and keys of one file are found by name.
    QByteArray text = "[S]\nk=\\x" + QByteArray(1000000, 'f') + "1\n";
    for (int i = 0; i < 100000; ++i)
        text += "[s" + QByteArray::number(i) + "]\nk=" + QByteArray::number(i) + "\n";
    const IniFile file = fromText(text);
    QVariant value;
    ASSERT_TRUE(file.value("S/k", value));
    EXPECT_EQ(value.toString(), QString(QChar(0xfff1)));
    ASSERT_TRUE(file.value("s99999/k", value));
    EXPECT_EQ(value.toString(), "99999");
}

} // namespace
