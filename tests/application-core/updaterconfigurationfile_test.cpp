// The catalogue file of normal mode: which file it reads, what it makes of missing and malformed files,
// validation and the replacement path.
#include "common/argumentexception.h"
#include "configuration/updaterconfigurationfile.h"
#include "testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// The two catalogues differ in page name and in fidgeties, so a test can tell from the data which
// file was read.
const QByteArray catalogueA = "<main><page><name>A</name></page></main>";
const QByteArray catalogueB =
    "<main><page><name>B</name></page><fidgeties><updates><tree>1</tree><component>F</component></updates>"
    "</fidgeties></main>";

class UpdaterConfigurationFileTest : public TemporaryFolderTest {
protected:
    // Joining the names checks their number and order in one comparison; no pages give an empty
    // string.
    static QString pageNames(const QList<PageRecord>& pages) {
        QStringList names;
        for (const PageRecord& page : pages)
            names << page.name;
        return names.join(",");
    }
};

TEST_F(UpdaterConfigurationFileTest, ReadsItsOwnFileUntilAReplacementIsSet) {
    UpdaterConfigurationFile file(write("updater.xml", catalogueA));
    EXPECT_EQ(pageNames(file.pages()), "A");
    EXPECT_TRUE(file.read().fidgeties.isEmpty());
    // The return value tells whether there was a replacement to clear, and here none has been set
    // yet.
    EXPECT_FALSE(file.clearReplacementPath());

    file.setReplacementPath(write("delivered.xml", catalogueB));
    // The same object now delivers B, so the file to read is chosen at each call and not fixed at
    // construction.
    EXPECT_EQ(pageNames(file.pages()), "B");
    const ConfigurationData data = file.read();
    ASSERT_EQ(data.fidgeties.size(), 1);
    EXPECT_EQ(data.fidgeties[0].component, "F");

    EXPECT_TRUE(file.clearReplacementPath());
    EXPECT_EQ(pageNames(file.pages()), "A");
    EXPECT_FALSE(file.clearReplacementPath());

    file.setReplacementPath(""); // an empty replacement is no replacement
    EXPECT_EQ(pageNames(file.pages()), "A");
    EXPECT_FALSE(file.clearReplacementPath());
}

TEST_F(UpdaterConfigurationFileTest, AFileThatCannotBeOpenedReadsAsAnEmptyCatalogue) {
    // Failing to open is not an error here: the result is empty and nothing is thrown, unlike a
    // file that opens but does not parse.
    UpdaterConfigurationFile missing(folder.filePath("missing.xml"));
    EXPECT_TRUE(missing.read().pages.isEmpty());
    EXPECT_TRUE(missing.read().fidgeties.isEmpty());
    // A folder exists but cannot be opened as a file, so it takes the same path as a missing file.
    UpdaterConfigurationFile aFolder(folder.path());
    EXPECT_TRUE(aFolder.pages().isEmpty());
}

struct MalformedCase {
    const char* name;
    QByteArray content;
    bool argumentException; // else std::runtime_error
    const char* message;
};

TEST_F(UpdaterConfigurationFileTest, AMalformedFileThrowsTheParsersError) {
    const MalformedCase cases[] = {
        {"empty file", "", false, "Cannot load configuration file"},
        {"not XML", "page=1", false, "Cannot load configuration file"},
        {"unclosed element", "<main><page>", false, "Cannot load configuration file"},
        {"wrong root", "<config/>", true, "Initialization XML file error"},
    };
    for (const MalformedCase& c : cases) {
        // own.xml is never written. If the replacement were ignored, the read would give an empty
        // catalogue without an exception and the case would fail.
        UpdaterConfigurationFile file(folder.filePath("own.xml"));
        // The distance from the start of the array is the case's index, which gives bad0.xml to
        // bad3.xml.
        file.setReplacementPath(write(QString("bad%1.xml").arg(&c - cases), c.content));
        for (int call = 0; call < 2; ++call) { // read() and pages()
            try {
                // Casting both branches to void gives the conditional one common type and drops
                // the results, as only the exception matters.
                call == 0 ? (void)file.read() : (void)file.pages();
                ADD_FAILURE() << c.name << ": no exception";
            } catch (const ArgumentException& e) {
                EXPECT_TRUE(c.argumentException) << c.name;
                EXPECT_STREQ(e.what(), c.message) << c.name;
            } catch (const std::runtime_error& e) {
                EXPECT_FALSE(c.argumentException) << c.name;
                EXPECT_STREQ(e.what(), c.message) << c.name;
            }
        }
    }
}

struct ValidateCase {
    const char* name;
    // Null and empty are different values in QByteArray: QByteArray() creates no file, while ""
    // creates one with no bytes in it.
    QByteArray content; // null: no file
    bool valid;
};

TEST_F(UpdaterConfigurationFileTest, ValidateTellsWhetherAFileOpensAndParses) {
    const ValidateCase cases[] = {
        {"catalogue", catalogueB, true},
        {"empty main", "<main/>", true},
        {"missing file", QByteArray(), false},
        {"empty file", "", false},
        {"unclosed element", "<main><page>", false},
        {"wrong root", "<config/>", false},
    };
    UpdaterConfigurationFile file(write("updater.xml", catalogueA));
    for (const ValidateCase& c : cases) {
        const QString path = folder.filePath(QString("candidate%1.xml").arg(&c - cases));
        // write() takes a name relative to the test folder, so only the last part of the path is
        // passed on.
        if (!c.content.isNull())
            write(QFileInfo(path).fileName(), c.content);
        EXPECT_EQ(file.validate(path), c.valid) << c.name;
    }
    // Paths that exist without being a file, and the empty path, count as not valid and do not
    // throw.
    EXPECT_FALSE(file.validate(folder.path()));
    EXPECT_FALSE(file.validate(""));
    EXPECT_EQ(pageNames(file.pages()), "A"); // validation switches nothing
}

TEST_F(UpdaterConfigurationFileTest, IsBuiltThroughItsInvokableConstructor) {
    const QString path = write("updater.xml", catalogueA);
    // newInstance() finds the constructor by its argument type and returns null if there is no
    // match. The caller owns the new object, which is why it goes into a unique_ptr.
    std::unique_ptr<QObject> built(
        UpdaterConfigurationFile::staticMetaObject.newInstance(Q_ARG(QString, path)));
    // Only a second view of the object that built owns, so it must not be deleted.
    auto* file = qobject_cast<IUpdaterConfigurationFile*>(built.get());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(pageNames(file->pages()), "A");
}

} // namespace
