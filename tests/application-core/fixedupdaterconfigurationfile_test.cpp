// The catalogue file of fixed mode: it always reads its own file.
#include "configuration/fixedupdaterconfigurationfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Both files are valid and differ in the page name, so "Fixed" can only mean that the replacement
// path was ignored, not that loading it failed.
TEST(FixedUpdaterConfigurationFile, AlwaysReadsItsOwnFile) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile own(folder.filePath("updater_fixed.xml"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("<main><page><name>Fixed</name></page></main>");
    own.close();
    QFile delivered(folder.filePath("delivered.xml"));
    ASSERT_TRUE(delivered.open(QIODevice::WriteOnly));
    delivered.write("<main><page><name>Delivered</name></page></main>");
    delivered.close();

    FixedUpdaterConfigurationFile file(own.fileName());
    file.setReplacementPath(delivered.fileName());
    // Fatal, because the next line indexes the first page.
    ASSERT_EQ(file.pages().size(), 1);
    EXPECT_EQ(file.pages()[0].name, "Fixed");
    EXPECT_EQ(file.read().pages[0].name, "Fixed");
    EXPECT_FALSE(file.clearReplacementPath());
    // A missing file passes, so validate() does not judge the path it is given here.
    EXPECT_TRUE(file.validate(folder.filePath("missing.xml")));
}

// The two cases differ on purpose: a missing file reads as an empty catalogue, while one that
// exists but cannot be parsed throws.
TEST(FixedUpdaterConfigurationFile, MissingAndMalformedFiles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FixedUpdaterConfigurationFile missing(folder.filePath("updater_fixed.xml"));
    EXPECT_TRUE(missing.read().pages.isEmpty());

    QFile broken(folder.filePath("broken.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<main>");
    broken.close();
    // Built outside the try block: the constructor must accept the broken file, and the error
    // belongs to read().
    FixedUpdaterConfigurationFile malformed(broken.fileName());
    try {
        malformed.read();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot load configuration file");
    }
}

} // namespace
