// The text tables of normal mode: lookup order, the readable fallback, the language name, the user
// language file and languageChanged().
#include "localization/localizationmanager.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// A folder with the tables that a case names; an empty text means "no such file".
class Tables {
public:
    // The files are written here, before a test builds its manager, because the manager notes at
    // construction which tables exist.
    Tables(const QByteArray& ui, const QByteArray& products, const QByteArray& user = QByteArray()) {
        // The fatal ASSERT macros return from the function and cannot be used in a constructor, so
        // this one only records the failure.
        EXPECT_TRUE(m_folder.isValid());
        write("locale_ui.ini", ui);
        write("locale_products.ini", products);
        write("user.ini", user);
    }

    // Gives the paths whether or not the files were written; a missing table is simply a path with
    // nothing behind it. The Bases file is never created here.
    LocalizationManagerParameters parameters() const {
        return {path("locale_ui.ini"), path("locale_products.ini"), path("Bases/locale_products.ini")};
    }
    QString path(const QString& name) const { return m_folder.filePath(name); }

private:
    void write(const QString& name, const QByteArray& content) {
        if (content.isEmpty())
            return;
        // The file is closed when the function ends, which puts the content on disk before anyone
        // reads it.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Deletes the folder when destroyed, so each test declares its Tables before the manager that
    // reads from it.
    QTemporaryDir m_folder;
};

// One set of tables with one key. The lookup column is the bare table result, empty when nothing
// is found; the translate column adds the readable fallback.
struct LookupCase {
    const char* name;
    QByteArray ui, products, user; // user: set as the user language file when not empty
    const char* key;
    const char* context;
    const char* lookup;
    const char* translate;
};

TEST(LocalizationManager, LooksUpTheUiTableThenTheUserFileOrTheProductsTable) {
    const LookupCase cases[] = {
        {"UI table", "Ok=OK\n", "Ok=products\n", "", "Ok", "", "OK", "OK"},
        {"UI table wins over the user file", "Ok=OK\n", "", "Ok=user\n", "Ok", "", "OK", "OK"},
        {"empty UI text falls through", "Ok=\n", "Ok=products\n", "", "Ok", "", "products", "products"},
        {"products table", "Localization=en\n", "Product=Name\n", "", "Product", "", "Name", "Name"},
        {"user file hides the products table", "Localization=en\n", "Product=Name\n", "Other=x\n", "Product",
         "", "", "Product"},
        {"user file", "Localization=en\n", "Product=Name\n", "Product=New name\n", "Product", "", "New name",
         "New name"},
        {"context joins with a colon",
         "Results:Retranslation_successful=Done\nRetranslation_successful=bare\n", "", "",
         "Retranslation_successful", "Results", "Done", "Done"},
        {"empty context takes the bare key", "Results:Ok=ctx\nOk=bare\n", "", "", "Ok", "", "bare", "bare"},
        {"context key missing", "Retranslation_successful=bare\n", "", "", "Retranslation_successful",
         "Results", "", "Retranslation successful"},
        {"no tables at all", "", "", "", "All_files_are_up-to-date", "Results", "",
         "All files are up-to-date"},
        {"only the products table holds the result", "", "Results:Retranslation_successful=From products\n",
         "", "Retranslation_successful", "Results", "From products", "From products"},
        {"fallback keeps the case", "", "", "", "Stop_Now", "", "", "Stop Now"},
    };
    for (const LookupCase& c : cases) {
        // A new folder and manager for each case keep one case's user file from affecting the
        // next.
        Tables tables(c.ui, c.products, c.user);
        LocalizationManager manager(tables.parameters());
        // Setting the path of a file that does not exist would still hide the products table: the
        // "products table" case would then find "" instead of "Name".
        if (!c.user.isEmpty())
            manager.setUserLanguageFile(tables.path("user.ini"));
        EXPECT_EQ(manager.lookup(c.key, c.context), c.lookup) << c.name;
        EXPECT_EQ(manager.text(c.key, c.context), c.lookup) << c.name;
        // The fallback is made from the key alone: "All_files_are_up-to-date" with the context
        // "Results" becomes "All files are up-to-date". Underscores turn into blanks, while
        // hyphens and case stay and the context is dropped.
        EXPECT_EQ(manager.translate(c.key, c.context), c.translate) << c.name;
    }
}

// The language is the text under the key "Localization" in the UI table, and stays empty without
// that table.
TEST(LocalizationManager, LanguageAndUiFilePresence) {
    {
        Tables tables("Localization=en\n", "");
        LocalizationManager manager(tables.parameters());
        EXPECT_TRUE(manager.hasUiFile());
        EXPECT_EQ(manager.language(), "en");
    }
    {
        Tables tables("", "Localization=de\n"); // no UI table: its language is not taken elsewhere
        LocalizationManager manager(tables.parameters());
        EXPECT_FALSE(manager.hasUiFile());
        EXPECT_EQ(manager.language(), "");
        EXPECT_EQ(manager.translate("Retranslation_successful", "Results"), "Retranslation successful");
    }
}

// The UI table appears after the manager is built and holds its own text for Product. If it were
// looked for again, the lookup would give "UI" instead of "Name".
TEST(LocalizationManager, ThePresenceOfTheTablesIsThatOfConstruction) {
    Tables tables("", "Product=Name\n");
    LocalizationManager manager(tables.parameters());
    QFile late(tables.path("locale_ui.ini"));
    ASSERT_TRUE(late.open(QIODevice::WriteOnly));
    late.write("Localization=en\nProduct=UI\n");
    late.close();
    EXPECT_FALSE(manager.hasUiFile());
    EXPECT_EQ(manager.language(), "");
    EXPECT_EQ(manager.lookup("Product", ""), "Name");
}

// The result of resetUserLanguageFile() tells whether a user file was set: false at first, true
// after one was set, and false again once it is gone.
TEST(LocalizationManager, ResettingTheUserFileReachesTheProductsTableAgain) {
    Tables tables("", "Product=Name\n", "Product=New name\n");
    LocalizationManager manager(tables.parameters());
    EXPECT_FALSE(manager.resetUserLanguageFile());
    manager.setUserLanguageFile(tables.path("user.ini"));
    EXPECT_EQ(manager.lookup("Product", ""), "New name");
    manager.setUserLanguageFile(tables.path("missing.ini")); // replaces the first one
    // A user file that cannot be found still takes the place of the products table, so the lookup
    // is empty until the reset.
    EXPECT_EQ(manager.lookup("Product", ""), "");
    EXPECT_EQ(manager.translate("Product", ""), "Product");
    EXPECT_TRUE(manager.resetUserLanguageFile());
    EXPECT_EQ(manager.lookup("Product", ""), "Name");
    EXPECT_FALSE(manager.resetUserLanguageFile());
}

// The update engine switches the user language file from its own thread while the windows look texts up.
TEST(LocalizationManager, LookupsStaySoundWhileAnotherThreadSwitchesTheUserFile) {
    Tables tables("", "Product=Name\n", "Product=New name\n");
    LocalizationManager manager(tables.parameters());
    // Atomic because the engine thread writes it while this thread polls it. It starts as true, so
    // at least one lookup takes place.
    std::atomic<bool> switching{true};
    std::thread engine([&] {
        // Each round ends with a reset, which is why the lookup after the join must give "Name"
        // again.
        for (int i = 0; i < 500; ++i) {
            manager.setUserLanguageFile(tables.path("user.ini"));
            manager.resetUserLanguageFile();
        }
        switching = false;
    });
    while (switching) {
        const QString text = manager.lookup("Product", "");
        // Each lookup must see the state before or after a switch. An empty text would mean that
        // it met neither the user file nor the products table.
        if (text != "Name" && text != "New name")
            ADD_FAILURE() << text.toStdString();
    }
    // The thread uses the locals by reference and must end before they do; destroying a thread
    // that was not joined would also terminate the program. The loop above reports with
    // ADD_FAILURE, which does not return, so this line is reached even after a failure.
    engine.join();
    EXPECT_EQ(manager.lookup("Product", ""), "Name");
}

// The products table was given no content and so was not created; it and the empty path both count
// as unreadable.
TEST(LocalizationManager, CanOpenOnlyReadableFiles) {
    Tables tables("Ok=OK\n", "");
    LocalizationManager manager(tables.parameters());
    EXPECT_TRUE(manager.canOpen(tables.path("locale_ui.ini")));
    EXPECT_FALSE(manager.canOpen(tables.path("locale_products.ini")));
    EXPECT_FALSE(manager.canOpen(""));
}

// Switching the user file is silent. Whoever switches it has to call languageChanged() afterwards
// if listeners are to refresh their texts.
TEST(LocalizationManager, LanguageChangedIsEmittedOnlyWhenCalled) {
    Tables tables("Ok=OK\n", "", "Product=x\n");
    LocalizationManager manager(tables.parameters());
    // The signal is called through the interface and watched in two ways, by member pointer and by
    // name on the concrete class. One call has to reach both spies exactly once.
    ILocalizationManager& interface = manager;
    QSignalSpy throughInterface(&interface, &ILocalizationManager::languageChanged);
    QSignalSpy byName(&manager, SIGNAL(languageChanged()));
    manager.setUserLanguageFile(tables.path("user.ini"));
    manager.resetUserLanguageFile();
    EXPECT_EQ(throughInterface.count(), 0);
    interface.languageChanged();
    EXPECT_EQ(throughInterface.count(), 1);
    EXPECT_EQ(byName.count(), 1);
}

TEST(LocalizationManager, IsBuiltThroughItsInvokableConstructor) {
    Tables tables("Localization=en\n", "");
    // The type name given to Q_ARG must match the one in the invokable constructor's signature,
    // otherwise newInstance() returns null. In that case the cast below gives null as well, and
    // the fatal check stops the test before the pointer is used.
    std::unique_ptr<QObject> built(LocalizationManager::staticMetaObject.newInstance(
        Q_ARG(LocalizationManagerParameters, tables.parameters())));
    auto* manager = qobject_cast<ILocalizationManager*>(built.get());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->language(), "en");
}

} // namespace
