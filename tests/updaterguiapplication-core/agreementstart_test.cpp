// The agreement dialogs at the start of the edition, with the real main presenter and update processor,
// through the agreement driver in a program folder of each case's own (the dialogs read their texts from
// the running program's folder): the first start with both dialogs answered, read back by a fresh
// locator, and a second start that shows neither; each of the four ways out of the EULA dialog ends the
// process with status 254 and records nothing; Escape in the Orv dialog records nothing, so it comes
// back; a missing or unopenable text ends the start with the fatal error box.
#include "agreementslocator.h"
#include "programfolder.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

class AgreementStart : public ::testing::Test {
protected:
    AgreementStart()
        : folder(AGREEMENT_DRIVER) {
        folder.installEngine();
    }

    ProgramFolder::Run start(const QString& eula, const QString& orv) {
        folder.setVariable("REPLIVO_EULA_ACTIONS", eula);
        folder.setVariable("REPLIVO_ORV_ACTIONS", orv);
        return folder.run(QString());
    }

    AgreementsState stored() { return AgreementsLocator(folder.filePath("Data")).state(); }
    QVariant storedSetting() {
        return QSettings(folder.filePath("updater.ini"), QSettings::IniFormat)
            .value("AgreementSettings/AgreedWithOrv");
    }

    ProgramFolder folder;
};

TEST_F(AgreementStart, AFirstStartRecordsBothAnswersAndTheNextShowsNoDialog) {
    const ProgramFolder::Run first = start("eula,privacy,ok", "orv,ok");
    const QString output = first.lines.join('\n');
    EXPECT_EQ(first.exitCode, 0) << qPrintable(output);
    const QStringList expected = {"eula shown", "eula: eula", "eula: privacy", "eula: ok",
                                  "orv shown",  "orv: orv",   "orv: ok",       "main window"};
    EXPECT_EQ(first.lines.mid(first.indexOf("eula shown"), expected.size()), expected) << qPrintable(output);
    const AgreementsState state = stored();
    EXPECT_TRUE(state.eula && state.privacyPolicy && state.orvWasSet && state.orv);
    EXPECT_NE(state.eulaAcceptanceTime, 0u);
    EXPECT_NE(state.orvFactChangeTime, 0u);
    EXPECT_EQ(storedSetting().toString(), "true");

    const ProgramFolder::Run second = start("", "");
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.lines.contains("main window")) << qPrintable(second.lines.join('\n'));
    EXPECT_FALSE(second.lines.contains("eula shown"));
    EXPECT_FALSE(second.lines.contains("orv shown"));
}

TEST_F(AgreementStart, EveryOtherWayOutOfTheEulaDialogEndsTheProcessWith254AndRecordsNothing) {
    for (const char* way : {"cancel", "closeView", "close", "escape"}) {
        SCOPED_TRACE(way);
        const ProgramFolder::Run run = start(QString("eula,privacy,") + way, "");
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 254) << qPrintable(run.lines.join('\n'));
        EXPECT_TRUE(run.lines.contains(QString("eula: ") + way));
        EXPECT_FALSE(run.lines.contains("orv shown"));
        EXPECT_FALSE(run.lines.contains("main window"));
        EXPECT_EQ(stored(), AgreementsState());
    }
    // The next start asks again.
    const ProgramFolder::Run again = start("eula,privacy,ok", "orv,cancel");
    EXPECT_TRUE(again.lines.contains("eula shown"));
    EXPECT_EQ(again.exitCode, 0);
}

// Return is OK's: it does nothing while OK is disabled (with no box ticked, or one), and accepts once both
// boxes are ticked.
TEST_F(AgreementStart, ReturnInTheEulaDialogAcceptsOnlyWhenBothBoxesAreTicked) {
    const ProgramFolder::Run run = start("return,eula,return,privacy,return", "orv,ok");
    const QString output = run.lines.join('\n');
    EXPECT_EQ(run.exitCode, 0) << qPrintable(output);
    const QStringList expected = {"eula shown",    "eula: return", "eula: eula", "eula: return",
                                  "eula: privacy", "eula: return", "orv shown"};
    EXPECT_EQ(run.lines.mid(run.indexOf("eula shown"), expected.size()), expected) << qPrintable(output);
    EXPECT_TRUE(run.lines.contains("main window"));
    EXPECT_TRUE(stored().eula && stored().privacyPolicy);
}

// Return never records an Orv decision that the user did not make: with the box unticked it does
// nothing (Escape then leaves the decision open), with the box ticked it is OK's.
TEST_F(AgreementStart, ReturnInTheOrvDialogRecordsOnlyATickedBox) {
    const ProgramFolder::Run declined = start("eula,privacy,ok", "return,escape");
    EXPECT_EQ(declined.exitCode, 0) << qPrintable(declined.lines.join('\n'));
    EXPECT_TRUE(declined.lines.contains("orv: escape")); // the dialog was still there after Return
    EXPECT_FALSE(stored().orvWasSet);
    EXPECT_FALSE(storedSetting().isValid());

    const ProgramFolder::Run agreed = start("", "return,orv,return");
    EXPECT_EQ(agreed.exitCode, 0) << qPrintable(agreed.lines.join('\n'));
    EXPECT_TRUE(agreed.lines.contains("main window"));
    EXPECT_TRUE(stored().orvWasSet);
    EXPECT_TRUE(stored().orv);
    EXPECT_EQ(storedSetting().toString(), "true");
}

TEST_F(AgreementStart, EscapeInTheOrvDialogRecordsNothingAndTheDialogComesBack) {
    const ProgramFolder::Run first = start("eula,privacy,ok", "orv,escape");
    EXPECT_EQ(first.exitCode, 0) << qPrintable(first.lines.join('\n'));
    EXPECT_TRUE(first.lines.contains("main window"));
    EXPECT_FALSE(stored().orvWasSet);
    EXPECT_FALSE(storedSetting().isValid());

    const ProgramFolder::Run second = start("", "cancel");
    EXPECT_FALSE(second.lines.contains("eula shown"));
    EXPECT_TRUE(second.lines.contains("orv shown"));
    EXPECT_TRUE(stored().orvWasSet);
    EXPECT_FALSE(stored().orv);
    EXPECT_EQ(storedSetting().toString(), "false");
}

TEST_F(AgreementStart, AMissingOrUnopenableTextEndsTheStartWithTheErrorBox) {
    const struct {
        const char* file;
        bool folderInItsPlace; // present but cannot be opened
        const char* informative;
    } cases[] = {
        {"license.txt", false,
         "EULA and Privacy Policy file not found in application directory in file license.txt"},
        {"license.txt", true, "Cannot open EULA and Privacy Policy file in file license.txt with error 5"},
        {"orv.txt", false, "Orv agreement file not found in application directory in file orv.txt"},
        {"orv.txt", true, "Cannot open Orv agreement file in file orv.txt with error 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.informative);
        // A whole program folder but for the text: the settings dialog's presenter, built with the main
        // presenter, already needs the update processor and so its modules.
        ProgramFolder folder(AGREEMENT_DRIVER);
        folder.installEngine(); // the settings presenter needs the engine's services at its construction
        ASSERT_TRUE(QFile::remove(folder.filePath(c.file)));
        if (c.folderInItsPlace)
            QDir(folder.path()).mkdir(c.file);
        const ProgramFolder::Run run = folder.run(QString());
        EXPECT_EQ(run.value("box informative"), c.informative) << qPrintable(run.lines.join('\n'));
        EXPECT_FALSE(run.lines.contains("eula shown"));
        EXPECT_FALSE(run.lines.contains("main window"));
        EXPECT_EQ(run.exitCode, 0);
    }
}

} // namespace
