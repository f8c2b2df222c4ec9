// The console edition end to end: replivo-console of the installed program folder (a copy of its own
// per test, Data/ included) mirroring generated sources from a folder or through a real nginx and
// tinyproxy on 127.0.0.1, with a HOME and a working folder of its own.
#include "consoleprogram.h"

#include "engine_harness.h"
#include "sample_source.h"
#include "test_servers.h"
#include "update_pki.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

const char* program = "replivo-console";
const std::string indexPath = "index/u0607g.xml";
// Sources are signed by the update signing set whose root every program folder trusts.
const sample_source::Signing signer{UPDATE_PKI_DIR, "index"};

class ConsoleEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        console.addFolder(QStringLiteral(CONSOLE_PROGRAM_DIR));
        ASSERT_TRUE(QFile::exists(QDir(console.programFolder()).filePath(QLatin1String(program))));
        tvs_fixture::InstallUpdateTrust(UPDATE_PKI_DIR, console.programFolder().toStdString());
        for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy",
                                 "ALL_PROXY", "no_proxy", "NO_PROXY"})
            console.environment().remove(QLatin1String(name));
        QDir(console.root()).mkpath(QStringLiteral("temp"));
    }

    std::string path(const char* name) const {
        return QDir(console.root()).filePath(QLatin1String(name)).toStdString();
    }
    std::string source() const { return path("source"); }
    // The destination folder of the settings; the run mirrors into its "Updates" subfolder.
    std::string mirror() const { return path("mirror") + "/Updates"; }

    // A generated source of the product QuillgateShell (component QGS, the primary index).
    void makeSource(std::size_t count, std::uint64_t minSize, std::uint64_t maxSize) {
        const auto files = sample_source::Plan({"QGS"}, count, minSize, maxSize, 3);
        std::string error;
        ASSERT_TRUE(sample_source::Write(source(), indexPath, files, 3, signer, &error)) << error;
    }

    // The settings file work/demo.ini: the product from the source location into the mirror.
    void writeSettings(const std::string& location, const QByteArray& more = QByteArray()) {
        const QByteArray text = "[ComponentSettings]\n" + product +
                                "=true\n\n"
                                "[UpdatesSourceSettings]\nSourceCustom=true\nSourceCustomPath=" +
                                QByteArray::fromStdString(location) +
                                "\nSourceTlabServer=false\n\n"
                                "[DirectoriesSettings]\nMoveToCustomFolder=true\nUpdatesFolder=" +
                                QByteArray::fromStdString(path("mirror")) +
                                "\nTempFolder=" + QByteArray::fromStdString(path("temp")) + "\n\n" + more;
        ConsoleProgram::write(console.work(), QStringLiteral("demo.ini"), text);
    }

    ConsoleResult run(const QStringList& more = {}, const QByteArray& input = QByteArray()) {
        return console.run(QLatin1String(program),
                           QStringList{"-update", "-accepteula", "-acceptprivacypolicy", "-declineorv",
                                       "-configuration=demo.ini"} +
                               more,
                           input);
    }

    // Every file of the mirror is the source's file of that path, complete.
    void expectMirrorIsPartOfSource() {
        const auto sourceFiles = engine_test::Tree(source());
        for (const auto& [file, content] : engine_test::Tree(mirror())) {
            const auto it = sourceFiles.find(file);
            ASSERT_NE(it, sourceFiles.end()) << file;
            EXPECT_TRUE(content == it->second) << file;
        }
    }

    // No staging folder is left in the mirror or the temporary folder.
    void expectNoStaging() {
        for (const auto& [file, content] : engine_test::Tree(mirror()))
            EXPECT_EQ(file.find(".replivo-staging"), std::string::npos) << file;
        EXPECT_TRUE(engine_test::Tree(path("temp")).empty());
    }

    ConsoleProgram console;
    QByteArray product = "QuillgateShell";
};

// The installed program folder: the launcher, the library, every module "config.osm" names (and
// tl_service, which the framework loads itself) and the data files.
TEST(ConsoleProgramFolderTest, HoldsWhatTheConsoleNeeds) {
    const QDir folder(QStringLiteral(CONSOLE_PROGRAM_DIR));
    for (const char* file :
         {"replivo-console", "libreplivo-console-core.so", "tl_service.so", "config.osm", "rules.xml",
          "updater.xml", "updater.ini", "locale_ui.ini", "locale_products.ini", "license.txt", "orv.txt"})
        EXPECT_TRUE(folder.exists(QLatin1String(file))) << file;
    const QString manifest = readText(folder.filePath(QStringLiteral("config.osm")));
    QRegExp module(QStringLiteral("module=\"([^\"]+)\""));
    int modules = 0;
    for (int at = module.indexIn(manifest); at >= 0;
         at = module.indexIn(manifest, at + module.matchedLength())) {
        EXPECT_TRUE(folder.exists(module.cap(1) + QStringLiteral(".so"))) << module.cap(1).toStdString();
        ++modules;
    }
    EXPECT_GT(modules, 0);
    EXPECT_TRUE(QFileInfo(folder.filePath(QStringLiteral("replivo-console"))).isExecutable());
}

TEST_F(ConsoleEndToEndTest, MirrorsThenFindsEverythingUpToDate) {
    makeSource(6, 1000, 70000);
    writeSettings(source());
    const ConsoleResult first = run();
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(first.err.toStdString(), "");
    const QStringList lines = first.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3) << first.out.toStdString();
    EXPECT_EQ(lines.first().toStdString(), "Downloading started");
    EXPECT_EQ(lines.last().toStdString(), "Total downloaded: 100%, Result: Retranslation_successful");
    QStringList downloaded;
    for (const QString& line : lines.mid(1, lines.size() - 2)) {
        EXPECT_TRUE(QRegExp(QStringLiteral("Downloading: [0-9]+\\.bin, \tTotal downloading: [0-9]+%"))
                        .exactMatch(line))
            << line.toStdString();
        downloaded.append(line.section(QLatin1Char(','), 0, 0));
    }
    downloaded.sort();
    EXPECT_EQ(downloaded.size(), 6);
    EXPECT_EQ(engine_test::Tree(mirror()), engine_test::Tree(source()));
    expectNoStaging();

    const ConsoleResult second = run();
    EXPECT_EQ(second.status, 1) << second.err.toStdString();
    EXPECT_EQ(second.out.toStdString(),
              "Downloading started\nTotal downloaded: 100%, Result: All_files_are_up-to-date\n");
    EXPECT_EQ(engine_test::Tree(mirror()), engine_test::Tree(source()));
}

// The figure shown with each file rises through the run: the product's stage carries most of the
// run's weight, so once most of its files have arrived the figure is past the half.
TEST_F(ConsoleEndToEndTest, TheFigureShownRisesThroughTheRun) {
    makeSource(40, 20000, 20000);
    writeSettings(source());
    const ConsoleResult result = run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    QList<int> figures;
    const QRegExp figure(QStringLiteral("Downloading: [0-9]+\\.bin, \tTotal downloading: ([0-9]+)%"));
    for (const QString& line : result.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (figure.exactMatch(line))
            figures << figure.cap(1).toInt();
    ASSERT_EQ(figures.size(), 40) << result.out.toStdString();
    for (int i = 1; i < figures.size(); ++i)
        EXPECT_GE(figures[i], figures[i - 1]) << result.out.toStdString();
    EXPECT_GT(figures.last(), 50) << result.out.toStdString();
    EXPECT_TRUE(
        result.out.endsWith(QLatin1String("Total downloaded: 100%, Result: Retranslation_successful\n")));
}

// An index that the program folder's trust does not vouch for publishes nothing: signed under another
// root, or with the trusted root missing from the program folder.
TEST_F(ConsoleEndToEndTest, AnIndexItCannotVerifyPublishesNothing) {
    struct Case {
        const char* what;
        const char* signer;
        bool removeRoot;
    };
    for (const Case& c : {Case{"signed under an untrusted root", "untrusted", false},
                          Case{"no trusted root in the program folder", "index", true}}) {
        SCOPED_TRACE(c.what);
        QDir(QString::fromStdString(source())).removeRecursively();
        const auto files = sample_source::Plan({"QGS"}, 3, 100, 1000, 3);
        std::string error;
        ASSERT_TRUE(sample_source::Write(source(), indexPath, files, 3, {UPDATE_PKI_DIR, c.signer}, &error))
            << error;
        const QString root =
            QDir(console.programFolder()).filePath(QStringLiteral("Data/TVSROOT/3520p1.cer"));
        if (c.removeRoot) {
            ASSERT_TRUE(QFile::remove(root));
        }
        writeSettings(source());
        const ConsoleResult result = run();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 251); // -5
        EXPECT_TRUE(result.out.endsWith(QLatin1String("Result: Update_files_are_damaged\n")))
            << result.out.toStdString();
        EXPECT_TRUE(engine_test::Tree(mirror()).empty());
        expectNoStaging();
    }
}

// A product whose components come as two entries of one index (its own, and the index's shared
// component AVS of the catalogue's fidgeties): one mirror, up to date on the second run.
TEST_F(ConsoleEndToEndTest, MirrorsAProductWhoseComponentsShareAnIndexWithOthers) {
    product = "HarborlineEndpoint";
    const auto files = sample_source::Plan({"HLE", "HLEUI", "AVS", "X"}, 12, 1000, 20000, 5);
    std::string error;
    ASSERT_TRUE(sample_source::Write(source(), "index/u1313g.xml", files, 5, signer, &error)) << error;
    auto expected = engine_test::Tree(source());
    for (const auto& file : files)
        if (file.component == "X")
            expected.erase(file.path);
    writeSettings(source());

    const ConsoleResult first = run();
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    EXPECT_EQ(first.out.count(QLatin1String("Downloading: ")), 9) << first.out.toStdString();
    EXPECT_TRUE(first.out.endsWith(QLatin1String("Result: Retranslation_successful\n")));
    EXPECT_EQ(engine_test::Tree(mirror()), expected);

    const ConsoleResult second = run();
    EXPECT_EQ(second.status, 1) << second.err.toStdString();
    EXPECT_EQ(second.out.toStdString(),
              "Downloading started\nTotal downloaded: 100%, Result: All_files_are_up-to-date\n");
    EXPECT_EQ(engine_test::Tree(mirror()), expected);
    expectNoStaging();
}

// An http source through a proxy with basic authentication, the credentials from the options.
TEST_F(ConsoleEndToEndTest, HttpSourceThroughAnAuthenticatingProxy) {
    makeSource(4, 1000, 40000);
    const std::string password = "pr0xy-Pass-4711";
    engine_test::HttpServer server(source(), path("servers"), {});
    ASSERT_TRUE(server.Running()) << server.Error();
    engine_test::ProxyServer proxy(path("servers"), "replivo", password);
    ASSERT_TRUE(proxy.Running()) << proxy.Error();
    const QByteArray connection =
        "[ConnectionSettings]\nByPassProxyServer=false\nAddressProxyServer=127.0.0.1\n"
        "PortProxyServer=" +
        QByteArray::number(proxy.Port()) + "\n";
    writeSettings(server.Address(), connection);

    // A wrong password: the source cannot be reached, nothing is published.
    const ConsoleResult refused = run({"-t", "-proxy_login", "replivo", "-proxy_password=wr0ng-Secret-0815"});
    ASSERT_TRUE(refused.finished);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.status, 1);
    EXPECT_TRUE(engine_test::Tree(mirror()).empty());

    const ConsoleResult accepted =
        run({"-t", "-proxy_login", "replivo", "-proxy_password", QString::fromStdString(password)});
    ASSERT_TRUE(accepted.finished);
    EXPECT_EQ(accepted.status, 0) << accepted.err.toStdString() << accepted.out.toStdString();
    EXPECT_EQ(engine_test::Tree(mirror()), engine_test::Tree(source()));
    // The files came through the proxy.
    EXPECT_NE(proxy.Log().find(indexPath), std::string::npos) << proxy.Log();

    // Neither password is in any file the runs left (program folder with Data/, HOME, working folder,
    // mirror) nor in their output; the journal shows the mask.
    for (const QString& secret : {QString::fromStdString(password), QStringLiteral("wr0ng-Secret-0815")}) {
        for (const ConsoleResult* result : {&refused, &accepted}) {
            EXPECT_FALSE(result->out.contains(secret));
            EXPECT_FALSE(result->err.contains(secret));
        }
        for (const QString& folder :
             {console.programFolder(), console.home(), console.work(), QString::fromStdString(path("mirror")),
              QString::fromStdString(path("temp"))}) {
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString file = files.next();
                if (file.endsWith(QLatin1String(".so")) || QFileInfo(file).isExecutable())
                    continue;
                EXPECT_FALSE(readText(file).contains(secret)) << file.toStdString();
            }
        }
    }
    EXPECT_TRUE(readText(QDir(console.work()).filePath(QStringLiteral("trace.log")))
                    .contains(QLatin1String("-proxy_password ********")));
}

// A run killed mid-way leaves only complete files of the index; the next run completes the mirror and
// leaves no staging behind.
TEST_F(ConsoleEndToEndTest, KilledRunLeavesOnlyCompleteFiles) {
    makeSource(8, 200000, 200000);
    // 50 KB/s per file: each file takes four seconds.
    engine_test::HttpServer slow(source(), path("slow"), {false, "50k"});
    ASSERT_TRUE(slow.Running()) << slow.Error();
    writeSettings(slow.Address());

    QProcess process;
    process.setProcessEnvironment(console.environment());
    process.setWorkingDirectory(console.work());
    process.start(
        QDir(console.programFolder()).filePath(QLatin1String(program)),
        {"-update", "-accepteula", "-acceptprivacypolicy", "-declineorv", "-configuration=demo.ini"});
    ASSERT_TRUE(process.waitForStarted(10000));
    QByteArray output;
    QElapsedTimer timer;
    timer.start();
    while (!output.contains("Downloading: ") && timer.elapsed() < 30000 &&
           process.state() == QProcess::Running) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("Downloading: ")) << output.constData();
    QThread::msleep(700);
    ASSERT_EQ(process.state(), QProcess::Running) << "the run ended before it could be killed";
    process.kill(); // SIGKILL
    ASSERT_TRUE(process.waitForFinished(10000));
    expectMirrorIsPartOfSource();
    EXPECT_NE(engine_test::Tree(mirror()), engine_test::Tree(source())); // the run was cut short

    engine_test::HttpServer fast(source(), path("fast"), {});
    ASSERT_TRUE(fast.Running()) << fast.Error();
    writeSettings(fast.Address());
    const ConsoleResult next = run();
    EXPECT_EQ(next.status, 0) << next.err.toStdString();
    EXPECT_EQ(engine_test::Tree(mirror()), engine_test::Tree(source()));
    expectNoStaging();
}

// A source file that does not match its index entry: "Update files are damaged" (-5), nothing published.
TEST_F(ConsoleEndToEndTest, TamperedSourceFileIsRefused) {
    makeSource(4, 5000, 5000);
    const QString tampered = QString::fromStdString(source() + "/bases/QGS/2.bin");
    QFile file(tampered);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(100);
    file.write("X");
    file.close();
    writeSettings(source());
    const ConsoleResult result = run();
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.status, 251);
    EXPECT_TRUE(result.out.endsWith(QLatin1String("Result: Update_files_are_damaged\n")))
        << result.out.toStdString();
    EXPECT_TRUE(engine_test::Tree(mirror()).empty());
}

// An index entry that leaves the destination ("..", an absolute path) refuses the whole index (-5):
// nothing is published and nothing is written outside the destination.
TEST_F(ConsoleEndToEndTest, PathsLeavingTheDestinationAreRefused) {
    for (const std::string& bad :
         {std::string("../escape.bin"), std::string("bases/../../escape.bin"), path("absolute.bin")}) {
        SCOPED_TRACE(bad);
        QDir(QString::fromStdString(source())).removeRecursively();
        QDir(QString::fromStdString(path("mirror"))).removeRecursively();
        const std::string content(1000, 'e');
        ConsoleProgram::write(QString::fromStdString(source()), QStringLiteral("bases/ok.bin"), "fine");
        ConsoleProgram::write(QString::fromStdString(path("mirror")), QStringLiteral("escape.bin"),
                              "original");
        const std::string index = sample_source::SignedIndex(
            signer, {{"bases/ok.bin", "QGS", 4, sample_source::Streebog256Hex("fine")},
                     {bad, "QGS", content.size(), sample_source::Streebog256Hex(content)}});
        ConsoleProgram::write(QString::fromStdString(source()), QString::fromStdString(indexPath),
                              QByteArray::fromStdString(index));
        ConsoleProgram::write(console.root(), QStringLiteral("escape.bin"),
                              QByteArray::fromStdString(content));
        writeSettings(source());
        const ConsoleResult result = run();
        ASSERT_TRUE(result.finished);
        EXPECT_EQ(result.status, 251); // -5: the index is refused like damaged files
        EXPECT_TRUE(result.out.endsWith(QLatin1String("Result: Update_files_are_damaged\n")))
            << result.out.toStdString();
        EXPECT_TRUE(engine_test::Tree(mirror()).empty());
        EXPECT_EQ(readText(QString::fromStdString(path("mirror") + "/escape.bin")),
                  QStringLiteral("original"));
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path("absolute.bin"))));
    }
}

TEST_F(ConsoleEndToEndTest, MissingSettingsFile) {
    const ConsoleResult result =
        console.run(QLatin1String(program), {"-update", "-configuration=missing.ini"});
    EXPECT_EQ(result.status, 254);
    EXPECT_EQ(result.out.toStdString(), "");
    EXPECT_EQ(result.err.toStdString(), "Replivo error: Configuration file not found at missing.ini\n");
}

TEST_F(ConsoleEndToEndTest, EndOfInputAtTheEulaQuestion) {
    makeSource(2, 100, 100);
    writeSettings(source());
    const ConsoleResult result = console.run(QLatin1String(program), {"-update", "-configuration=demo.ini"});
    EXPECT_EQ(result.status, 254);
    EXPECT_EQ(result.out.toStdString(),
              "Do you agree with EULA (to read about EULA see file \"license.txt\")? y/n\n");
    EXPECT_EQ(result.err.toStdString(), "Replivo error: User must accept EULA\n");
    EXPECT_TRUE(engine_test::Tree(mirror()).empty());

    // Accepted once, the EULA and privacy policy are recorded in Data/ and not asked again.
    const ConsoleResult accepted =
        console.run(QLatin1String(program), {"-update", "-configuration=demo.ini"}, "y y n\n");
    EXPECT_EQ(accepted.status, 0) << accepted.err.toStdString();
    const ConsoleResult again = console.run(QLatin1String(program), {"-update", "-configuration=demo.ini"});
    EXPECT_EQ(again.status, 1) << again.err.toStdString();
    EXPECT_FALSE(again.out.contains(QLatin1String("Do you agree")));
}

} // namespace
