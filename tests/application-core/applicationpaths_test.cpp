// The application paths, computed from the folder of the running program: a probe program is copied
// into a folder of the test's own and run there, in normal and in fixed mode.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets a new fixture, and so its own folder with a copy of the probe. The files a test
// puts beside that copy decide the mode it expects.
class ApplicationPaths : public ::testing::Test {
protected:
    // A failed ASSERT here makes the test body be skipped, so no test runs without its probe.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        program = folder.path() + "/probe";
        ASSERT_TRUE(QFile::copy(CORE_PATHS_PROBE, program));
    }

    // Creates an empty file. A failed ASSERT leaves this helper only, and the calling test goes
    // on.
    void touch(const QString& name) {
        QFile file(folder.path() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The probe's "round.name=value" lines; it changes its current folder to elsewhere between the rounds.
    QMap<QString, QString> run() {
        QProcess probe;
        // The probe starts in a folder other than its own, so paths built from the current folder
        // would not match.
        probe.setWorkingDirectory(QDir::tempPath());
        probe.start(program, {elsewhere.path()});
        // EXPECT is used because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(probe.waitForFinished(30000));
        EXPECT_EQ(probe.exitCode(), 0);
        QMap<QString, QString> values;
        for (const QString& line : QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n')) {
            // Splits at the first equals sign, so a value may contain more of them. Lines without
            // a name, such as the empty one after the last newline, are dropped.
            const int equals = line.indexOf('=');
            if (equals > 0)
                values.insert(line.left(equals), line.mid(equals + 1));
        }
        return values;
    }

    void expectPaths(const QMap<QString, QString>& values, bool fixedMode) {
        // Symbolic links in the temporary folder's path are resolved, so the comparison uses the
        // canonical form.
        const QString root = QDir(folder.path()).canonicalPath();
        // The "normal." and "fixed." entries are expected in either mode; just the fixedMode entry
        // depends on the argument.
        const QMap<QString, QString> expected = {
            {"bases", root + "/Bases"},
            {"configuration", root + "/updater.xml"},
            {"fixedConfiguration", root + "/updater_fixed.xml"},
            {"fixedProducts", root + "/locale_products_fixed.ini"},
            {"deliveredConfiguration", root + "/Bases/updater.xml"},
            {"fixedMode", fixedMode ? "true" : "false"},
            {"normal.ui", root + "/locale_ui.ini"},
            {"normal.products", root + "/locale_products.ini"},
            {"normal.delivered", root + "/Bases/locale_products.ini"},
            {"fixed.ui", root + "/locale_ui.ini"},
            {"fixed.products", root + "/locale_products_fixed.ini"},
            {"fixed.delivered", root + "/Bases/locale_products.ini"},
        };
        // Both rounds must agree, which shows that changing the current folder has no effect. A
        // line the probe did not print reads as an empty string and fails.
        for (const char* round : {"first", "second"}) {
            for (auto it = expected.begin(); it != expected.end(); ++it)
                EXPECT_EQ(values.value(QString(round) + "." + it.key()), it.value())
                    << qPrintable(QString(round) + "." + it.key());
        }
    }

    QTemporaryDir folder;
    QTemporaryDir elsewhere;
    QString program;
};

TEST_F(ApplicationPaths, NormalModeWithoutTheFixedFiles) {
    expectPaths(run(), false);
}

TEST_F(ApplicationPaths, OnlyTheFixedCatalogueIsStillNormalMode) {
    touch("updater_fixed.xml");
    expectPaths(run(), false);
}

TEST_F(ApplicationPaths, FixedModeWithBothFixedFiles) {
    touch("updater_fixed.xml");
    touch("locale_products_fixed.ini");
    expectPaths(run(), true);
}

} // namespace
