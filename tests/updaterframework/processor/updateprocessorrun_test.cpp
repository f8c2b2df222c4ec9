// Update runs through the real engine: a mirror from a folder source and the run after it, a delivered
// configuration pair that switches the catalogue, and two stops during a slow download from a real
// http server on 127.0.0.1.
#include "program_folder.h"

#include "sample_source.h"
#include "test_servers.h"

#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

using processor_test::linesStartingWith;
using processor_test::ProgramFolder;
using processor_test::RunResult;

// Both texts stop where a changing value follows, so the tests look for them inside a line and
// never compare a whole line.
const QString header = QStringLiteral("======== Report started at ");
const QString footer = QStringLiteral("======== Report finished at ");

// Blank lines are dropped, including the empty part after a final newline. Without that, last()
// would be an empty string and the checks that count back from the end would be off by one.
QStringList lines(const QByteArray& text) {
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The relative paths of the files below `root`.
QStringList filesBelow(const QString& root) {
    // Hidden files are listed too, so a leftover temporary file with a dot name also shows up.
    // Directories are not listed, and a root that does not exist gives an empty list.
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    // The iterator promises no order, so both sides of a comparison have to be sorted.
    files.sort();
    return files;
}

// Shared by writeSource and the catalogue test, which signs its own index by hand.
const sample_source::Signing signer{UPDATE_PKI_DIR, "index"};

// Fills the folder with `count` files for HLE and a signed index that describes them, and returns
// the plan so that a test can work out the expected paths.
std::vector<sample_source::FileSpec> writeSource(const QString& folder, const std::string& index,
                                                 std::size_t count, std::uint64_t minSize,
                                                 std::uint64_t maxSize) {
    const std::vector<sample_source::FileSpec> files =
        sample_source::Plan({"HLE"}, count, minSize, maxSize, 7);
    std::string error;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    // After a failed write the caller therefore carries on and fails further down as well.
    EXPECT_TRUE(sample_source::Write(folder.toStdString(), index, files, 7, signer, &error)) << error;
    return files;
}

TEST(UpdateProcessorRun, MirrorsAFolderSourceThenFindsItUpToDate) {
    ProgramFolder folder;
    folder.installTrust();
    const QString source = folder.outside(QStringLiteral("source"));
    const QString mirror = folder.outside(QStringLiteral("mirror"));
    const auto files = writeSource(source, "index/u0607g.xml", 6, 100, 40000);

    const RunResult result =
        folder.run({QStringLiteral("--source=") + source, QStringLiteral("--dest=") + mirror,
                    QStringLiteral("--entry=index/u0607g.xml|HLE||1|1"), QStringLiteral("--runs=2")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // The whole ordered list is compared, so an extra, missing or swapped signal fails too. The
    // second run differs from the first in the number it passes (1 instead of 0) and in its
    // message. Signal lines show a message with underscores, while the report keeps its spaces.
    EXPECT_EQ(linesStartingWith(result.lines, QStringLiteral("signal ")),
              (QStringList{QStringLiteral("signal updateStarted"),
                           QStringLiteral("signal updateFinished(int) 0"), processor_test::lastUpdateLine,
                           QStringLiteral("signal updateFinishedWithError Retranslation_successful"),
                           QStringLiteral("signal updateFinished"), QStringLiteral("signal updateStarted"),
                           QStringLiteral("signal updateFinished(int) 1"), processor_test::lastUpdateLine,
                           QStringLiteral("signal updateFinishedWithError All_files_are_up-to-date"),
                           QStringLiteral("signal updateFinished")}));

    // The mirror holds the source's files and its index, byte for byte.
    QStringList expected{QStringLiteral("index/u0607g.xml")};
    for (const auto& file : files)
        expected << QString::fromStdString(file.path);
    expected.sort();
    // The source has its index folder at the root, but the mirror puts the same tree under
    // Updates. Paths are taken relative to each base, which makes the two lists comparable.
    const QString mirrored = mirror + QStringLiteral("/Updates");
    EXPECT_EQ(filesBelow(mirrored), expected);
    for (const QString& path : expected)
        EXPECT_EQ(processor_test::readAll(mirrored + QLatin1Char('/') + path),
                  processor_test::readAll(source + QLatin1Char('/') + path))
            << path.toStdString();

    // Each run's report: the header, the engine's lines, the result, the footer.
    const char* results[] = {"Retranslation successful", "All files are up-to-date"};
    // Runs count from 1 as the report names do, so the matching result is at run - 1.
    for (int run = 1; run <= 2; ++run) {
        const QStringList report = lines(folder.read(QStringLiteral("report-%1.txt").arg(run)));
        // The smallest accepted report has a header, one engine line, a result and a footer. The
        // assertion is fatal because the indexing below relies on it.
        ASSERT_GE(report.size(), 4) << run;
        EXPECT_TRUE(report.first().contains(header)) << report.first().toStdString();
        EXPECT_TRUE(report[report.size() - 2].endsWith(QString::fromUtf8(results[run - 1])))
            << report[report.size() - 2].toStdString();
        EXPECT_TRUE(report.last().contains(footer)) << report.last().toStdString();
        // Visits the lines between the header and the result, for instance indexes 1 and 2 of a
        // five-line report. A second header or footer there would mean that two runs had shared
        // one file.
        for (int i = 1; i < report.size() - 2; ++i)
            EXPECT_FALSE(report[i].contains(QStringLiteral("======== Report"))) << report[i].toStdString();
    }
}

// The processor's percent, weighted as the request weighs its stages (a target, a product's index, the
// standard index), rises steadily through them and reaches 100 at the run's end.
TEST(UpdateProcessorRun, ThePercentRisesThroughTheStagesToAHundred) {
    ProgramFolder folder;
    folder.installTrust();
    const QString source = folder.outside(QStringLiteral("source"));
    const QString mirror = folder.outside(QStringLiteral("mirror"));
    writeSource(source, "index/u0607g.xml", 24, 1000, 40000);

    // The last field of an entry is its weight, here 1 + 15 + 1 = 17 parts.
    const RunResult result =
        folder.run({QStringLiteral("--source=") + source, QStringLiteral("--dest=") + mirror,
                    QStringLiteral("--entry=|||2|1"), QStringLiteral("--entry=index/u0607g.xml|HLE||1|15"),
                    QStringLiteral("--entry=index/u1313g.xml|Updater;TVSCRL;TRPC||0|1"),
                    QStringLiteral("--runs=1"), QStringLiteral("--print-percent")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(linesStartingWith(result.lines, QStringLiteral("signal updateFinishedWithError")),
              QStringList{QStringLiteral("signal updateFinishedWithError Retranslation_successful")});
    QList<int> percents;
    // The prefix "percent " is 8 characters long, so "percent 42" yields 42.
    for (const QString& line : linesStartingWith(result.lines, QStringLiteral("percent ")))
        percents << line.mid(8).toInt();
    // Asks for more values than there are files, and also keeps last() below from being called on
    // an empty list.
    ASSERT_GT(percents.size(), 24) << result.lines.join(QLatin1Char('\n')).toStdString();
    // Equal neighbours are allowed; only a step backwards fails.
    for (int i = 1; i < percents.size(); ++i)
        EXPECT_GE(percents[i], percents[i - 1]) << i;
    EXPECT_EQ(percents.last(), 100);
    // The product's stage carries 15 of the 17 parts: most of the run's percent passes while its files
    // arrive.
    int during = 0;
    // The first stage ends at 1/17, about 5.9 percent, and the last begins at 16/17, about 94.1.
    // Values strictly between 6 and 94 therefore belong to the product's stage. A percent that
    // jumped over that stage would leave the count at 0.
    for (const int percent : percents)
        during += percent > 6 && percent < 94 ? 1 : 0;
    EXPECT_GT(during, 10);
}

TEST(UpdateProcessorRun, ADeliveredConfigurationPairSwitchesTheCatalogue) {
    ProgramFolder folder;
    folder.installTrust();
    const QString source = folder.outside(QStringLiteral("source"));
    QByteArray catalogue = processor_test::readAll(QStringLiteral(REPLIVO_DATA_DIR "/updater.xml"));
    // If the name were absent, replace() would change nothing and the delivered catalogue would
    // equal the stock one, so the test could pass without any switch.
    ASSERT_TRUE(catalogue.contains("<name>Workstations</name>"));
    catalogue.replace("<name>Workstations</name>", "<name>Delivered</name>");
    const QByteArray texts = processor_test::readAll(QStringLiteral(REPLIVO_DATA_DIR "/locale_products.ini"));
    std::vector<sample_source::IndexLine> index;
    for (const auto& [path, content] :
         {std::pair{"trpc/updater.xml", catalogue}, std::pair{"trpc/locale_products.ini", texts}}) {
        ASSERT_TRUE(processor_test::writeAll(source + QLatin1Char('/') + QLatin1String(path), content));
        // Size and hash are taken from the same bytes that were just written, so the index entry
        // matches the file on disk.
        const std::string bytes = content.toStdString();
        index.push_back({path, "TRPC", bytes.size(), sample_source::Streebog256Hex(bytes)});
    }
    // The index comes last because it needs the size and hash of both files.
    ASSERT_TRUE(
        processor_test::writeAll(source + QStringLiteral("/index/u1313g.xml"),
                                 QByteArray::fromStdString(sample_source::SignedIndex(signer, index))));

    // No --dest is given: this run updates the program's own Bases folder instead of a mirror.
    const RunResult result = folder.run({QStringLiteral("--source=") + source,
                                         QStringLiteral("--entry=index/u1313g.xml|TRPC||0|1"),
                                         QStringLiteral("--runs=1"), QStringLiteral("--print-catalogue")});
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    EXPECT_EQ(linesStartingWith(result.lines, QStringLiteral("signal updateFinishedWithError")),
              QStringList{QStringLiteral("signal updateFinishedWithError Retranslation_successful")});
    // Two files arrive, yet the change is announced once for the pair.
    EXPECT_EQ(linesStartingWith(result.lines, QStringLiteral("signal configVersionChanged")).size(), 1);
    EXPECT_EQ(folder.read(QStringLiteral("Bases/updater.xml")), catalogue);
    // The file in Bases only proves delivery. The printed catalogue shows that the running program
    // has also loaded it.
    const QStringList pages = linesStartingWith(result.lines, QStringLiteral("catalogue "));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].startsWith(QStringLiteral("catalogue Delivered"))) << pages[0].toStdString();
}

TEST(UpdateProcessorRun, TwoStopsDuringADownloadEndTheRunOnceWithoutAPartialFile) {
    ProgramFolder folder;
    folder.installTrust();
    const QString source = folder.outside(QStringLiteral("source"));
    const QString mirror = folder.outside(QStringLiteral("mirror"));
    // Minimum and maximum are equal, so both files are exactly 1048576 bytes, large enough for the
    // stop to arrive while one is still in transit.
    writeSource(source, "index/u0607g.xml", 2, 1 << 20, 1 << 20);
    QDir().mkpath(folder.outside(QStringLiteral("http")));
    engine_test::HttpServer server(source.toStdString(), folder.outside(QStringLiteral("http")).toStdString(),
                                   {false, "64k"});
    // Fatal, because the run below needs the server's address.
    ASSERT_TRUE(server.Running()) << server.Error();

    const RunResult result = folder.run(
        {QStringLiteral("--source=") + QString::fromStdString(server.Address()),
         QStringLiteral("--dest=") + mirror, QStringLiteral("--entry=index/u0607g.xml|HLE||1|1"),
         QStringLiteral("--runs=1"), QStringLiteral("--stop-twice"), QStringLiteral("--stop-after=1000")});
    // A cancelled run still counts as an orderly end, hence exit code 0.
    ASSERT_EQ(result.exitCode, 0) << result.errors.toStdString();
    // Unlike a completed run, a cancelled one has no updateFinished(int) line. The second stop
    // must not repeat either of the closing signals.
    EXPECT_EQ(linesStartingWith(result.lines, QStringLiteral("signal ")),
              (QStringList{QStringLiteral("signal updateStarted"), processor_test::lastUpdateLine,
                           QStringLiteral("signal updateFinishedWithError Operation_cancelled"),
                           QStringLiteral("signal updateFinished")}));
    const QStringList report = lines(folder.read(QStringLiteral("report-1.txt")));
    // Counts every line with this ending instead of checking only the one before the footer, so a
    // second result written by the second stop is noticed wherever it lands.
    int cancelled = 0;
    for (const QString& line : report)
        cancelled += line.endsWith(QStringLiteral("Operation cancelled")) ? 1 : 0;
    EXPECT_EQ(cancelled, 1) << report.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(report.last().contains(footer));
    // Looks from the mirror's root, not from Updates as the mirror test does, so files staged
    // beside Updates are covered too.
    EXPECT_EQ(filesBelow(mirror), QStringList()); // nothing published, nothing staged left behind
}

} // namespace
