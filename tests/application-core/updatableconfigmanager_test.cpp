// The switch to a newer delivered catalogue: check, apply and reset over the catalogue file and the
// localization manager, and the signals that announce the switch.
#include "common/argumentexception.h"
#include "configuration/fixedupdaterconfigurationfile.h"
#include "configuration/updatableconfigmanager.h"
#include "configuration/updaterconfigurationfile.h"
#include "localization/fixedlocalizationmanager.h"
#include "localization/localizationmanager.h"
#include "testfiles.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A localization manager that records what the switch asks of it.
class RecordingLocalization : public ILocalizationManager {
public:
    QString language() override { return QString(); }
    QString lookup(QString, QString) override { return QString(); }
    bool hasUiFile() override { return true; }
    bool canOpen(QString) override {
        // Counted so that the tests can tell a refusal by the texts from one where the texts were
        // not asked about at all.
        ++canOpenCalls;
        return openable;
    }
    void setUserLanguageFile(QString path) override {
        // Throws before the path is stored, so userFile stays empty as after a table that could
        // not be read.
        if (failToSet)
            throw std::runtime_error("cannot read the table");
        userFile = path;
    }
    bool resetUserLanguageFile() override {
        // Taken before the path is cleared, because the result tells the caller whether there was
        // anything to undo.
        const bool wasSet = !userFile.isEmpty();
        userFile.clear();
        return wasSet;
    }

    bool openable = true;
    bool failToSet = false;
    int canOpenCalls = 0;
    QString userFile;
};

// Sets up the switch with a real catalogue file and the recording localization, so that a test can
// see both sides of it. Signals are noted by name in signalOrder, in the order of their arrival;
// tests that switch more than once clear the list in between.
class UpdatableConfigManagerTest : public TemporaryFolderTest {
protected:
    // Replaces the SetUp of the base class, so the check of the folder is repeated here.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        own = write("updater.xml", "<main><page><name>Own</name></page></main>");
        delivered = write("delivered.xml", "<main><page><name>Delivered</name></page></main>");
        malformed = write("malformed.xml", "<main><page>");
        // Well-formed XML, unlike the malformed file, so only a check of the root element can
        // refuse it.
        wrongRoot = write("wrongroot.xml", "<config/>");
        // Opens 25000 nested pages and closes none, about 150 kB. The depth would matter to a
        // reader that recurses once per element; the expected outcome is an ordinary refusal.
        tooDeep = write("deep.xml", "<main>" + QByteArray("<page>").repeated(25000));
        texts = write("locale_products.ini", "Product=Delivered name\n");
        file = std::make_unique<UpdaterConfigurationFile>(own);
        manager = std::make_unique<UpdatableConfigManager>(file.get(), &localization);
        // Connected before any test adds a listener of its own. Qt calls listeners in the order of
        // connection, so a signal is noted even when a later listener throws.
        QObject::connect(manager.get(), &IUpdatableConfigManager::newVersionLoaded,
                         [this](uint) { signalOrder << "newVersionLoaded"; });
        QObject::connect(manager.get(), &IUpdatableConfigManager::configVersionChanged,
                         [this] { signalOrder << "configVersionChanged"; });
    }

    // Asks the file anew each time and so shows which catalogue is in force. A catalogue without
    // pages gives an empty text, which matches neither expected name.
    QString currentPage() {
        const QList<PageRecord> pages = file->pages();
        return pages.isEmpty() ? QString() : pages[0].name;
    }

    QString own, delivered, malformed, wrongRoot, tooDeep, texts;
    RecordingLocalization localization;
    std::unique_ptr<UpdaterConfigurationFile> file;
    // Declared after the localization and the file because it was given plain pointers to both:
    // members are destroyed in reverse order, so the manager goes first.
    std::unique_ptr<UpdatableConfigManager> manager;
    QStringList signalOrder;
};

struct CheckCase {
    const char* name;
    const QString* catalogue; // null: empty path
    bool withTexts;
    bool openable;
    bool expected;
    int canOpenCalls;
};

TEST_F(UpdatableConfigManagerTest, CheckValidatesTheCatalogueThenAsksWhetherTheTextsOpen) {
    // The catalogue is examined first, and a bad one ends the check: the malformed row has
    // openable texts yet expects 0 calls. An empty path means that this half is not delivered and
    // is skipped, so two empty paths pass.
    const CheckCase cases[] = {
        {"both empty", nullptr, false, false, true, 0},
        {"only texts, openable", nullptr, true, true, true, 1},
        {"only texts, not openable", nullptr, true, false, false, 1},
        {"only a valid catalogue", &delivered, false, false, true, 0},
        {"valid catalogue and openable texts", &delivered, true, true, true, 1},
        {"valid catalogue, texts not openable", &delivered, true, false, false, 1},
        {"malformed catalogue", &malformed, true, true, false, 0},
        {"catalogue with a wrong root", &wrongRoot, false, true, false, 0},
    };
    for (const CheckCase& c : cases) {
        localization.openable = c.openable;
        localization.canOpenCalls = 0;
        const QString catalogue = c.catalogue ? *c.catalogue : QString();
        EXPECT_EQ(manager->check(catalogue, c.withTexts ? texts : QString()), c.expected) << c.name;
        EXPECT_EQ(localization.canOpenCalls, c.canOpenCalls) << c.name;
    }
    localization.canOpenCalls = 0;
    // A path that is given but does not exist fails, unlike an empty path.
    EXPECT_FALSE(manager->check(folder.filePath("missing.xml"), texts));
    EXPECT_EQ(localization.canOpenCalls, 0);
    EXPECT_EQ(currentPage(), "Own"); // checking switches nothing
    EXPECT_TRUE(signalOrder.isEmpty());
}

TEST_F(UpdatableConfigManagerTest, ApplySwitchesAndAnnouncesTheNewVersionThenTheChange) {
    QSignalSpy loaded(manager.get(), &IUpdatableConfigManager::newVersionLoaded);
    QSignalSpy changed(manager.get(), &IUpdatableConfigManager::configVersionChanged);
    // The clock is read on both sides of the call because the signal carries the time of the
    // switch in seconds since the epoch; an exact value could not be expected.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_TRUE(manager->apply(delivered, ""));
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    EXPECT_EQ(currentPage(), "Delivered");
    EXPECT_TRUE(localization.userFile.isEmpty());
    EXPECT_EQ(signalOrder, QStringList({"newVersionLoaded", "configVersionChanged"}));
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    // The signal argument is an unsigned int; it is widened to match the type of the two bounds.
    const qint64 date = loaded.at(0).at(0).toUInt();
    EXPECT_GE(date, before);
    EXPECT_LE(date, after);
}

TEST_F(UpdatableConfigManagerTest, ApplyHandsTheTextsToTheLocalizationManager) {
    // With no catalogue delivered the own one stays in force, but switching the texts alone still
    // sends both signals.
    EXPECT_TRUE(manager->apply("", texts));
    EXPECT_EQ(localization.userFile, texts);
    EXPECT_EQ(currentPage(), "Own");
    EXPECT_EQ(signalOrder, QStringList({"newVersionLoaded", "configVersionChanged"}));
}

TEST_F(UpdatableConfigManagerTest, ADeliveredCatalogueThatDoesNotValidateLeavesTheOldOne) {
    const QString cases[] = {malformed, wrongRoot, tooDeep, folder.filePath("missing.xml")};
    for (const QString& candidate : cases) {
        signalOrder.clear();
        // The texts are valid and openable here, so the refusal comes from the catalogue, and the
        // texts must not be switched on their own.
        EXPECT_FALSE(manager->apply(candidate, texts)) << candidate.toStdString();
        EXPECT_EQ(currentPage(), "Own") << candidate.toStdString();
        EXPECT_TRUE(localization.userFile.isEmpty()) << candidate.toStdString();
        EXPECT_TRUE(signalOrder.isEmpty()) << candidate.toStdString(); // nothing was switched
    }
    localization.openable = false; // texts that cannot be opened: the catalogue is not taken either
    EXPECT_FALSE(manager->apply(delivered, texts));
    EXPECT_EQ(currentPage(), "Own");
    EXPECT_TRUE(signalOrder.isEmpty());
}

TEST_F(UpdatableConfigManagerTest, AFailedApplyAfterASwitchGoesBackToTheProgramFiles) {
    ASSERT_TRUE(manager->apply(delivered, texts));
    // Drops the two signals of the successful switch, leaving those of the failed one.
    signalOrder.clear();
    // A failure does not keep the catalogue delivered earlier: both halves return to the program's
    // own files. As something had been switched, configVersionChanged is sent, but not
    // newVersionLoaded.
    EXPECT_FALSE(manager->apply(malformed, texts));
    EXPECT_EQ(currentPage(), "Own");
    EXPECT_TRUE(localization.userFile.isEmpty());
    EXPECT_EQ(signalOrder, QStringList({"configVersionChanged"}));
}

TEST_F(UpdatableConfigManagerTest, AnExceptionDuringApplyResetsAndReturnsFalse) {
    localization.failToSet = true;
    // The catalogue is valid, so the failure comes from setting the texts. The signal shows that
    // the catalogue had been switched by then: userFile was not set, and a reset with nothing to
    // undo sends none.
    EXPECT_FALSE(manager->apply(delivered, texts));
    EXPECT_EQ(currentPage(), "Own");
    EXPECT_EQ(signalOrder, QStringList({"configVersionChanged"})); // from the reset; no newVersionLoaded
}

TEST_F(UpdatableConfigManagerTest, AListenerThatThrowsMakesApplyResetAndFail) {
    bool thrown = false;
    QObject::connect(manager.get(), &IUpdatableConfigManager::configVersionChanged, [&thrown] {
        // Throws on the first call only. That call comes from apply and the second from the reset
        // that follows, which has to complete for the own catalogue to return.
        if (!thrown) {
            thrown = true;
            throw std::runtime_error("Cannot load configuration file");
        }
    });
    EXPECT_FALSE(manager->apply(delivered, texts));
    EXPECT_EQ(currentPage(), "Own");
    EXPECT_TRUE(localization.userFile.isEmpty());
    EXPECT_EQ(signalOrder, QStringList({"newVersionLoaded", "configVersionChanged", "configVersionChanged"}));
}

struct ResetCase {
    const char* name;
    bool catalogueSwitched;
    bool textsSwitched;
    bool expected;
};

TEST_F(UpdatableConfigManagerTest, ResetPutsBothFilesBackAndSignalsOnceWhenSomethingWasSwitched) {
    const ResetCase cases[] = {
        {"nothing switched", false, false, false},
        {"catalogue switched", true, false, true},
        {"texts switched", false, true, true},
        {"both switched", true, true, true},
    };
    for (const ResetCase& c : cases) {
        // The two halves are switched directly instead of through apply, so each can be tested
        // alone. A reset that worked leaves the next case starting unswitched.
        if (c.catalogueSwitched)
            file->setReplacementPath(delivered);
        if (c.textsSwitched)
            localization.userFile = texts;
        signalOrder.clear();
        EXPECT_EQ(manager->reset(), c.expected) << c.name;
        // One signal even when both halves are put back, not one for each.
        EXPECT_EQ(signalOrder.size(), c.expected ? 1 : 0) << c.name;
        EXPECT_EQ(currentPage(), "Own") << c.name;
        EXPECT_TRUE(localization.userFile.isEmpty()) << c.name;
    }
}

TEST_F(UpdatableConfigManagerTest, TheDeliveredTextsReachTheLookupsUntilReset) {
    const QString ui = write("locale_ui.ini", "Localization=en\n");
    const QString products = write("locale_products_own.ini", "Product=Own name\n");
    // The local variable hides the fixture's member of the same name, hence this->texts for the
    // path of the delivered table.
    LocalizationManager texts({ui, products, this->texts});
    UpdatableConfigManager switcher(file.get(), &texts);
    ASSERT_TRUE(switcher.check(delivered, this->texts));
    ASSERT_TRUE(switcher.apply(delivered, this->texts));
    EXPECT_EQ(texts.lookup("Product", ""), "Delivered name");
    EXPECT_EQ(currentPage(), "Delivered");
    EXPECT_TRUE(switcher.reset());
    EXPECT_EQ(texts.lookup("Product", ""), "Own name");
    EXPECT_EQ(currentPage(), "Own");
    // The reset above left nothing to undo, so a second one reports false.
    EXPECT_FALSE(switcher.reset());
}

TEST_F(UpdatableConfigManagerTest, FixedModeNeverSwitches) {
    FixedUpdaterConfigurationFile fixedFile(own);
    FixedLocalizationManager fixedTexts({folder.filePath("locale_ui.ini"), texts, texts});
    UpdatableConfigManager switcher(&fixedFile, &fixedTexts);
    // Both arguments would fail in the normal mode, one being malformed and the other missing. The
    // fixed objects accept them, so a true result from check or apply does not prove a switch
    // here.
    EXPECT_TRUE(switcher.check(malformed, folder.filePath("missing.ini")));
    EXPECT_TRUE(switcher.apply(delivered, texts));
    EXPECT_EQ(fixedFile.pages()[0].name, "Own");
    EXPECT_FALSE(switcher.reset());
}

TEST_F(UpdatableConfigManagerTest, RefusesNullArguments) {
    try {
        UpdatableConfigManager switcher(nullptr, &localization);
        // ADD_FAILURE lets the test go on to the second argument; FAIL would return from it.
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "configurationFile");
    }
    try {
        UpdatableConfigManager switcher(file.get(), nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const ArgumentException& e) {
        EXPECT_STREQ(e.what(), "localizationManager");
    }
}

} // namespace
