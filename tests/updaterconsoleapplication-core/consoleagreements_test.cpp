// The console's agreement questions: what is asked, how answers are read, and what is recorded in the
// agreements record and the settings file.
#include "consoledriverfixture.h"

namespace {

const char* eulaQuestion = "Do you agree with EULA (to read about EULA see file \"license.txt\")? y/n\n";
const char* privacyQuestion =
    "Do you agree with Privacy Policy (to read about Privacy Policy see file \"license.txt\")? y/n\n";
const char* orvQuestion =
    "Do you agree to send ORV statistics (to read about ORV statistics see file \"orv.txt\")? y/n\n";
// What a run prints once the agreements are settled. The result name comes from the fixture's
// REPLIVO_FAKE_RUN setting, so the two must change together.
const char* runLines = "Downloading started\nTotal downloaded: 100%, Result: Retranslation_successful\n";

} // namespace

using ConsoleAgreementsTest = ConsoleDriverTest;

// Runs the program once for each row and compares its output, exit status and the calls that
// changed the agreements record. Since the program asks only what neither an option nor a stored
// answer settles, each row has to start from a known record and a known settings file.
TEST_F(ConsoleAgreementsTest, AnswersOnStandardInput) {
    struct Row {
        const char* name;
        QByteArray state;      // the agreements record before the run
        QStringList arguments; // besides -update -c=cfg.ini
        QByteArray input;
        int status;
        std::string out;
        std::string err;
        QStringList written; // the record's setter calls, in order
    };
    // The questions come in a fixed order, EULA, privacy policy, ORV, and each takes the next word
    // of input. In the "y n" row the EULA is recorded before the next question is asked, so its
    // two calls remain although the run then ends with 254. Declining ORV does not stop a run:
    // with "yes yes no" it goes on, and nothing is written for ORV because the record holds no
    // earlier consent to change.
    const Row rows[] = {
        {"all asked, all yes",
         "",
         {},
         "y\nYes\nYES\n",
         0,
         std::string(eulaQuestion) + privacyQuestion + orvQuestion + runLines,
         "",
         {"SetEula true", "SetEulaAcceptanceTime now", "SetPrivacyPolicy true", "SetOrv true",
          "SetOrvWasSet true", "SetOrvFactChangeTime now"}},
        {"several words on one line answer the following questions",
         "",
         {},
         "yes yes no\n",
         0,
         std::string(eulaQuestion) + privacyQuestion + orvQuestion + runLines,
         "",
         {"SetEula true", "SetEulaAcceptanceTime now", "SetPrivacyPolicy true"}},
        {"end of input declines the EULA",
         "",
         {},
         "",
         254,
         eulaQuestion,
         "Replivo error: User must accept EULA\n",
         {}},
        {"ok declines", "", {}, "ok\n", 254, eulaQuestion, "Replivo error: User must accept EULA\n", {}},
        {"n declines the privacy policy",
         "",
         {},
         "y n\n",
         254,
         std::string(eulaQuestion) + privacyQuestion,
         "Replivo error: User must accept Privacy Policy\n",
         {"SetEula true", "SetEulaAcceptanceTime now"}},
        {"options answer",
         "",
         {"-accepteula", "-acceptprivacypolicy", "-acceptorv"},
         "",
         0,
         runLines,
         "",
         {"SetEula true", "SetEulaAcceptanceTime now", "SetPrivacyPolicy true", "SetOrv true",
          "SetOrvWasSet true", "SetOrvFactChangeTime now"}},
        {"recorded facts are not asked again",
         "Eula=true\nPrivacyPolicy=true\n",
         {"-declineorv"},
         "",
         0,
         runLines,
         "",
         {}},
        {"silent mode still asks",
         "",
         {"-s", "-declineorv"},
         "y\ny\n",
         0,
         std::string(eulaQuestion) + privacyQuestion,
         "",
         {"SetEula true", "SetEulaAcceptanceTime now", "SetPrivacyPolicy true"}},
        {"an Orv answer equal to the fact writes nothing",
         "Eula=true\nPrivacyPolicy=true\nOrv=true\n",
         {"-acceptorv"},
         "",
         0,
         runLines,
         "",
         {}},
        {"a changed Orv answer",
         "Eula=true\nPrivacyPolicy=true\nOrv=true\nOrvWasSet=true\n",
         {"-declineorv"},
         "",
         0,
         runLines,
         "",
         {"SetOrv false", "SetOrvWasSet true", "SetOrvFactChangeTime now"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        setAgreements(row.state);
        // The program keeps the ORV answer in this file, so without a new copy the answer of one
        // row would silence the question in the next.
        ConsoleProgram::write(console.work(), QStringLiteral("cfg.ini"),
                              readText(QStringLiteral(REPLIVO_DATA_DIR "/updater.ini")).toUtf8());
        // Removed so that only the calls of this run are compared.
        QFile::remove(recordFile());
        const ConsoleResult result = run(QStringList{"-update", "-c=cfg.ini"} + row.arguments, row.input);
        // Status and output mean something only for a process that ended by itself, so the test
        // stops here otherwise.
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.out.toStdString(), row.out);
        EXPECT_EQ(result.err.toStdString(), row.err);
        QStringList written;
        // The prefix "agreements " has 11 characters; cutting them off leaves entries such as
        // "SetEula true". The lists are compared in order, so a changed sequence of calls fails
        // too.
        for (const QString& line : recorded(QStringLiteral("agreements ")))
            written.append(line.mid(11));
        EXPECT_EQ(written, row.written);
    }
}

// The Orv answer: the option, else the setting (nothing written), else the question; the settings file
// keeps the answer, so the next run does not ask.
TEST_F(ConsoleAgreementsTest, OrvAnswerAndTheSettingsFile) {
    // With these two facts recorded, ORV is the only question left.
    setAgreements("Eula=true\nPrivacyPolicy=true\n");
    const QString key = QStringLiteral("AgreementSettings/AgreedWithOrv");

    const ConsoleResult first = run({"-update", "-c=cfg.ini"}, "y\n");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out.toStdString(), std::string(orvQuestion) + runLines);
    EXPECT_EQ(settingsOf(settingsFile()).value(key), QStringLiteral("true"));
    EXPECT_TRUE(record().contains(QStringLiteral("AgreedWithOrv=true")));

    // The record of the first run holds its own agreement calls, which would hide whether the
    // second one makes any.
    QFile::remove(recordFile());
    // No input is given. A question would show up in the output, so the bare run lines prove that
    // the stored answer was used.
    const ConsoleResult second = run({"-update", "-c=cfg.ini"});
    EXPECT_EQ(second.out.toStdString(), runLines);
    EXPECT_TRUE(recorded(QStringLiteral("agreements ")).isEmpty());

    // The option wins over the setting; the model, the file and the fact receive it.
    QFile::remove(recordFile());
    const ConsoleResult third = run({"-update", "-c=cfg.ini", "-declineorv"});
    EXPECT_EQ(third.out.toStdString(), runLines);
    EXPECT_EQ(settingsOf(settingsFile()).value(key), QStringLiteral("false"));
    EXPECT_TRUE(record().contains(QStringLiteral("AgreedWithOrv=false")));
    // The space after SetOrv keeps SetOrvWasSet and SetOrvFactChangeTime out of the match.
    EXPECT_EQ(recorded(QStringLiteral("agreements SetOrv ")), QStringList{"agreements SetOrv false"});

    // A setting taken from the file is not written back: the file stays as it is.
    ConsoleProgram::write(console.work(), QStringLiteral("cfg.ini"),
                          readText(QStringLiteral(REPLIVO_DATA_DIR "/updater.ini")).toUtf8() +
                              "\n[AgreementSettings]\nAgreedWithOrv=true\n");
    // The whole text is compared, not just the key, so a rewrite that only reorders or reformats
    // the file is noticed as well.
    const QString before = readText(settingsFile());
    run({"-update", "-c=cfg.ini"});
    EXPECT_EQ(readText(settingsFile()), before);
}

// Makes one operation of the agreements record fail at a time and checks that each failure has its
// own message and ends the run before the update starts.
TEST_F(ConsoleAgreementsTest, FailingRecordOperations) {
    struct Row {
        const char* operation;
        const char* text;
    };
    // The Get rows fail although the options already answer the questions, so the recorded facts
    // are read even then.
    const Row rows[] = {
        {"GetEula", "Can't get eula acceptance fact"},
        {"SetEula", "Can't set eula agreement fact"},
        {"SetEulaAcceptanceTime", "Can't set eula acceptance time"},
        {"GetPrivacyPolicy", "Can't get privacy policy acceptance fact"},
        {"SetPrivacyPolicy", "Can't set privacy policy acceptance"},
        {"GetOrv", "Can't get orv agreement"},
        {"SetOrv", "Can't set orv agreement"},
        {"SetOrvWasSet", "Can't set the fact that orv agreement was set"},
        {"SetOrvFactChangeTime", "Can't set the orv fact change time"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        // An empty record is needed to reach the setters: with Eula or Orv already true, the
        // matching answer would write nothing and the failure would not occur.
        setAgreements("");
        // The same variable is overwritten for each row, so only one operation fails in a run.
        setEnvironment(QStringLiteral("REPLIVO_FAKE_AGREEMENTS_FAIL"), QLatin1String(row.operation));
        const ConsoleResult result =
            run({"-update", "-accepteula", "-acceptprivacypolicy", "-acceptorv", "-c=cfg.ini"});
        ASSERT_TRUE(result.finished);
        // A declined agreement ends with the same status, so only the error text tells the two
        // apart.
        EXPECT_EQ(result.status, 254);
        EXPECT_EQ(result.err.toStdString(), std::string("Replivo error: ") + row.text + "\n");
        EXPECT_FALSE(result.out.contains(QLatin1String("Downloading started")));
    }
}
