// The text tables of fixed mode: the UI table, then the fixed products table; no user language file.
#include "localization/fixedlocalizationmanager.h"
#include "testfiles.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The base fixture supplies the folder and write(). The third path, under Bases, is never created
// in these tests.
class FixedLocalizationManagerTest : public TemporaryFolderTest {
protected:
    LocalizationManagerParameters parameters() const {
        return {folder.filePath("locale_ui.ini"), folder.filePath("locale_products_fixed.ini"),
                folder.filePath("Bases/locale_products.ini")};
    }
};

// An empty lookup means that no table has a text; translate then shows what the user would read
// instead.
struct FixedLookupCase {
    const char* key;
    const char* context;
    const char* lookup;
    const char* translate;
};

TEST_F(FixedLocalizationManagerTest, LooksUpTheUiTableThenTheProductsTable) {
    write("locale_ui.ini",
          "Localization=en\nOk=OK\nShared=UI\nEmpty=\nResults:Operation_cancelled=Cancelled\n");
    write("locale_products_fixed.ini", "Shared=products\nEmpty=from products\nProduct=Name\n");
    FixedLocalizationManager manager(parameters());
    // "Empty" has a blank UI text and falls through to the products table. With the context
    // "Results" the key searched is "Results:Operation_cancelled"; without it the bare key is not
    // found, and translate() turns the underscore into a blank.
    const FixedLookupCase cases[] = {
        {"Ok", "", "OK", "OK"},
        {"Shared", "", "UI", "UI"},
        {"Empty", "", "from products", "from products"},
        {"Product", "", "Name", "Name"},
        {"Operation_cancelled", "Results", "Cancelled", "Cancelled"},
        {"Operation_cancelled", "", "", "Operation cancelled"},
        {"Missing_key", "Results", "", "Missing key"},
    };
    for (const FixedLookupCase& c : cases) {
        EXPECT_EQ(manager.lookup(c.key, c.context), c.lookup) << c.key << " " << c.context;
        EXPECT_EQ(manager.translate(c.key, c.context), c.translate) << c.key << " " << c.context;
    }
    EXPECT_TRUE(manager.hasUiFile());
    EXPECT_EQ(manager.language(), "en");
}

// The user file really exists and holds a different name for Product, so getting "Name" shows that
// it was ignored and not merely unreadable.
TEST_F(FixedLocalizationManagerTest, NeverTakesAUserLanguageFile) {
    write("locale_products_fixed.ini", "Product=Name\n");
    const QString user = write("user.ini", "Product=New name\n");
    FixedLocalizationManager manager(parameters());
    EXPECT_FALSE(manager.hasUiFile());
    EXPECT_EQ(manager.language(), "");
    // True even for a file that does not exist: the answer here does not depend on the path.
    EXPECT_TRUE(manager.canOpen(folder.filePath("missing.ini")));
    manager.setUserLanguageFile(user);
    EXPECT_EQ(manager.lookup("Product", ""), "Name");
    // False because the earlier set call left nothing to reset.
    EXPECT_FALSE(manager.resetUserLanguageFile());
}

// The signal is called like a method from outside the class, and needs no table files.
TEST_F(FixedLocalizationManagerTest, LanguageChangedIsEmittedWhenCalled) {
    FixedLocalizationManager manager(parameters());
    QSignalSpy spy(&manager, &ILocalizationManager::languageChanged);
    manager.languageChanged();
    EXPECT_EQ(spy.count(), 1);
}

} // namespace
