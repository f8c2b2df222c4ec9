// Reading an agreement text: the path beside the program, UTF-8 with line ends converted, an empty file,
// and the printed texts of a missing file and of one that cannot be opened.
#include "view/agreementtext.h"

#include "common/iorangeexception.h"
#include "common/iorangeexceptionwitherrorcode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

namespace {

// The name and the two messages from which every printed text expected below is put together, for
// example "Agreement file not found" followed by " in file license.txt".
const AgreementFile testFile = {"license.txt", "Agreement file not found", "Cannot open agreement file"};

// Goes through print(), so the tests compare the whole text with the file name, and the error
// number where there is one.
std::string printed(const IORangeException& e) {
    std::ostringstream out;
    e.print(out);
    return out.str();
}

TEST(AgreementText, LiesBesideTheProgram) {
    EXPECT_EQ(agreementFilePath(testFile), QCoreApplication::applicationDirPath() + "/license.txt");
}

TEST(AgreementText, IsReadWholeAsUtf8WithLineEndsConverted) {
    QTemporaryDir folder;
    // The bytes e2 80 94 and c3 bc are the UTF-8 forms of U+2014 and U+00FC, so a reader using a
    // local 8-bit encoding would fail the first case.
    const struct {
        QByteArray content;
        QString text;
    } cases[] = {
        {"First line\r\nSecond \xe2\x80\x94 \xc3\xbc\r\n",
         QString::fromUtf8("First line\nSecond \u2014 \u00fc\n")},
        {"<p>markup</p>\n", "<p>markup</p>\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QFile file(folder.filePath("license.txt"));
        // Opened without QIODevice::Text, so that "\r\n" reaches the disk unchanged and the
        // conversion is left to the reader under test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(readAgreementText(testFile, file.fileName()), c.text);
    }
}

TEST(AgreementText, AMissingFileRaisesTheMissingMessage) {
    QTemporaryDir folder;
    // The handler for the exception with an error code stands first, because the general handler
    // would catch that type as well and hide the difference.
    try {
        readAgreementText(testFile, folder.filePath("license.txt"));
        ADD_FAILURE() << "no exception";
    } catch (const IORangeExceptionWithErrorCode&) {
        ADD_FAILURE() << "a missing file has no error code";
    } catch (const IORangeException& e) {
        EXPECT_EQ(printed(e), "Agreement file not found in file license.txt");
    }
}

TEST(AgreementText, AFileThatCannotBeOpenedRaisesTheOpenMessageWithTheFileError) {
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkdir("license.txt")); // present, but no file to open
    try {
        readAgreementText(testFile, folder.filePath("license.txt"));
        ADD_FAILURE() << "no exception";
    } catch (const IORangeExceptionWithErrorCode& e) {
        // QFileDevice::OpenError has the value 5, which is the number at the end of the printed
        // text.
        EXPECT_EQ(e.errorCode(), int(QFileDevice::OpenError));
        EXPECT_EQ(printed(e), "Cannot open agreement file in file license.txt with error 5");
    }
}

} // namespace
