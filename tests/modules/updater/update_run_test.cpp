// Whole runs from folder sources: mirroring, up-to-date detection, selection, refusals, sources and
// the product's own components.
#include "fault_server.h"
#include "run_fixture.h"
#include "test_servers.h"

#include "published_state.h"
#include "state_store.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine_test {
namespace {

const std::string index_path = "index/u0607g.xml";

class UpdateRun : public RunTest {};

// Only the report's order of the end: the result first, then the stop report.
void ExpectEndOrder(Journal& journal, std::int32_t result) {
    std::lock_guard<std::mutex> guard(journal.lock);
    ASSERT_GE(journal.calls.size(), 2u);
    EXPECT_EQ(journal.calls[journal.calls.size() - 2], "publish " + std::to_string(result));
    EXPECT_EQ(journal.calls.back().rfind("stop " + std::to_string(result) + " ", 0), 0u)
        << journal.calls.back();
}

TEST_F(UpdateRun, MirrorsAFolderThenFindsItUpToDateWithoutTouchingIt) {
    MakeSource(Path("source"), index_path, {"A", "B"}, 6, 70000);
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A;B");

    const Outcome first = engine.Run();
    ASSERT_TRUE(first.stopped);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.text, "Retranslation successful");
    ExpectEndOrder(engine.Events(), 0);
    EXPECT_EQ(Tree(Path("dest")), Tree(Path("source"))); // files and index, in the source's layout
    ExpectNoStaging(Path("dest"), Path("temp"));
    {
        std::lock_guard<std::mutex> guard(engine.Events().lock);
        int started = 0, done = 0;
        for (const auto& event : engine.Events().events) {
            started += event.code == 103;
            done += event.code == 104;
            if (event.code == 103 || event.code == 104) {
                EXPECT_EQ(event.progress.stage, 0u);
                EXPECT_LE(event.progress.percent, 100u);
            }
        }
        EXPECT_EQ(started, 6);
        EXPECT_EQ(done, 6);
    }

    const auto stamps = Stamps(Path("dest"));
    const Outcome second = engine.Run();
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(second.text, "All files are up-to-date");
    ExpectEndOrder(engine.Events(), 1);
    EXPECT_EQ(Stamps(Path("dest")), stamps);
}

TEST_F(UpdateRun, FollowsAChangedIndexAndRemovesOnlyWhatThePreviousIndexListed) {
    WriteFile(Path("source/a.bin"), "one");
    WriteFile(Path("source/b.bin"), "two");
    WriteFile(Path("source/" + index_path),
              SignedIndex({Line("a.bin", "A", "one"), Line("b.bin", "A", "two")}));
    WriteFile(Path("dest/mine.txt"), "not the engine's");
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    ASSERT_EQ(engine.Run().result, 0);

    WriteFile(Path("source/a.bin"), "ONE!");
    ::unlink(Path("source/b.bin").c_str());
    WriteFile(Path("source/c/c.bin"), "three");
    WriteFile(Path("source/" + index_path),
              SignedIndex({Line("a.bin", "A", "ONE!"), Line("c/c.bin", "A", "three")}));
    EXPECT_EQ(engine.Run().result, 0);
    auto expected = Tree(Path("source"));
    expected["mine.txt"] = "not the engine's";
    EXPECT_EQ(Tree(Path("dest")), expected);

    // A file the previous index listed that cannot be removed now is removed by a later run.
    WriteFile(Path("source/" + index_path), SignedIndex({Line("a.bin", "A", "ONE!")}));
    if (!MakeUnchangeable(Path("dest/c")))
        return; // root on a file system without the immutable attribute
    EXPECT_EQ(engine.Run().result, 0);
    MakeChangeable(Path("dest/c"));
    EXPECT_EQ(ReadFile(Path("dest/c/c.bin")), "three");
    EXPECT_EQ(engine.Run().result, 0);
    expected = Tree(Path("source"));
    expected.erase("c/c.bin");
    expected["mine.txt"] = "not the engine's";
    EXPECT_EQ(Tree(Path("dest")), expected);
}

TEST_F(UpdateRun, PublishesTheSelectedComponentsOnly) {
    WriteFile(Path("source/a.bin"), "a");
    WriteFile(Path("source/b.bin"), "b");
    WriteFile(Path("source/c.bin"), "c");
    WriteFile(Path("source/" + index_path),
              SignedIndex({Line("a.bin", "A", "a"), Line("b.bin", "B", "b"), Line("c.bin", "C", "c")}));
    struct Selection {
        std::string components;
        std::vector<std::string> files;
    };
    const Selection cases[] = {
        {"A", {"a.bin"}},
        {"B;C", {"b.bin", "c.bin"}},
        {"A;X", {"a.bin"}},
        {"X", {}},
    };
    int n = 0;
    for (const Selection& c : cases) {
        const std::string dest = Path("dest" + std::to_string(n++));
        EngineHarness engine;
        UseSource(engine, Path("source"));
        engine.AddRetranslation(index_path, dest, c.components);
        EXPECT_EQ(engine.Run().result, 0) << c.components; // the index itself is always published
        std::vector<std::string> files;
        for (const auto& [path, content] : Tree(dest))
            if (path != index_path)
                files.push_back(path);
        EXPECT_EQ(files, c.files) << c.components;
    }
}

// A product's components and the index's shared ones come as stages of their own with one index and
// one destination folder: together they are one mirror, up to date on the next run, refused as one.
TEST_F(UpdateRun, PublishesStagesOfOneIndexAndDestinationTogether) {
    const auto files = MakeSource(Path("source"), index_path, {"HLE", "HLEUI", "AVS", "X"}, 12, 3000);
    auto expected = Tree(Path("source"));
    for (const auto& file : files)
        if (file.component == "X")
            expected.erase(file.path);
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "HLE;HLEUI");
    engine.AddRetranslation(index_path, Path("dest") + "/", "AVS"); // the same folder, written otherwise

    ASSERT_EQ(engine.Run().result, 0);
    EXPECT_EQ(Tree(Path("dest")), expected);
    const auto stamps = Stamps(Path("dest"));
    const Outcome second = engine.Run();
    EXPECT_EQ(second.result, 1);
    EXPECT_EQ(Stamps(Path("dest")), stamps);
    {
        std::lock_guard<std::mutex> guard(engine.Events().lock);
        const auto& events = engine.Events().events;
        EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.code == 103; }),
                  9);
    }

    // A damaged file of one stage's component refuses the other's as well: nothing changes.
    std::vector<sample_source::IndexLine> lines;
    std::string hle_file, avs_file;
    for (const auto& file : files) {
        std::string content = ReadFile(Path("source/" + file.path));
        if (file.component == "HLE" && hle_file.empty()) {
            hle_file = file.path;
            content = "new " + content;
            WriteFile(Path("source/" + file.path), content);
        } else if (file.component == "AVS" && avs_file.empty()) {
            avs_file = file.path;
            continue; // no longer listed
        }
        lines.push_back(Line(file.path, file.component, content));
    }
    const std::string changed = SignedIndex(lines);
    WriteFile(Path("source/" + index_path), changed);
    const std::string hle = ReadFile(Path("source/" + hle_file));
    WriteFile(Path("source/" + hle_file), std::string(hle.size(), 'x')); // damaged, same size
    const auto before = Stamps(Path("dest"));
    EXPECT_EQ(engine.Run().result, -5);
    EXPECT_EQ(Tree(Path("dest")), expected);
    EXPECT_EQ(Stamps(Path("dest")), before);

    // The sound update: the changed file arrives, only the file no longer listed goes.
    WriteFile(Path("source/" + hle_file), hle);
    EXPECT_EQ(engine.Run().result, 0);
    expected[hle_file] = ReadFile(Path("source/" + hle_file));
    expected[index_path] = changed;
    expected.erase(avs_file);
    EXPECT_EQ(Tree(Path("dest")), expected);
    EXPECT_EQ(engine.Run().result, 1);
    ExpectNoStaging(Path("dest"), Path("temp"));
}

TEST_F(UpdateRun, RefusesDamagedUpdatesAndLeavesTheDestinationAsItWas) {
    // The update that follows a published one: b.bin changes to "BBBB" and c.bin is new.
    const std::string next =
        SignedIndex({Line("a.bin", "A", "aaaa"), Line("b.bin", "A", "BBBB"), Line("c.bin", "A", "cccc")});
    struct Damage {
        const char* what;
        std::string b_content;
        std::string index;
    };
    const Damage cases[] = {
        {"a file changed, same size", "BBBX", next},
        {"a file longer than listed", "BBBBB", next},
        {"a file shorter than listed", "BBB", next},
        {"an index cut", "BBBB", next.substr(0, next.size() - 20)},
        {"an index altered", "BBBB",
         SignedIndex({Line("a.bin", "A", "aaaa"), Line("b.bin", "A", "BBBZ"), Line("c.bin", "A", "cccc")})},
        {"an unsafe path", "BBBB", SignedIndex({Line("b.bin", "A", "BBBB"), Line("../c.bin", "A", "cccc")})},
        {"a duplicate path", "BBBB", SignedIndex({Line("b.bin", "A", "BBBB"), Line("b.bin", "A", "BBBB")})},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Path(std::string("source-") + c.what);
        const std::string dest = Path(std::string("dest-") + c.what);
        WriteFile(source + "/a.bin", "aaaa");
        WriteFile(source + "/b.bin", "bbbb");
        WriteFile(source + "/" + index_path,
                  SignedIndex({Line("a.bin", "A", "aaaa"), Line("b.bin", "A", "bbbb")}, "index",
                              "2023-06-01T00:00:00Z"));
        EngineHarness engine;
        UseSource(engine, source);
        engine.AddRetranslation(index_path, dest, "A");
        ASSERT_EQ(engine.Run().result, 0);
        const auto before = Tree(dest);

        WriteFile(source + "/b.bin", c.b_content);
        WriteFile(source + "/c.bin", "cccc");
        WriteFile(source + "/" + index_path, c.index);
        const Outcome outcome = engine.Run();
        EXPECT_EQ(outcome.result, -5);
        EXPECT_EQ(outcome.text, "Update files are damaged");
        ExpectEndOrder(engine.Events(), -5);
        EXPECT_EQ(Tree(dest), before);
        ExpectNoStaging(dest, Path("temp"));
    }
}

// Names a file system cannot hold (a segment over 255 bytes, a path over 4096 bytes) refuse the index
// as it is read: nothing but the index is fetched, no folder is made.
TEST_F(UpdateRun, RefusesNamesTheFileSystemCannotHold) {
    std::string deep;
    while (deep.size() < 4090)
        deep += "a/";
    deep += "x.bin"; // 4095 bytes: over 4096 with the folder below
    struct Case {
        const char* what;
        std::string path;
        std::int32_t result;
    };
    const Case cases[] = {
        {"a segment of 255 bytes", "bases/" + std::string(255, 'n'), 0},
        {"a segment of 256 bytes", "bases/" + std::string(256, 'n'), -5},
        {"a folder of 256 bytes", std::string(256, 'n') + "/x.bin", -5},
        {"a path of 4097 bytes", "bb/" + deep, -5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Path("source-" + std::to_string(n));
        const std::string dest = Path("dest-" + std::to_string(n++));
        WriteFile(source + "/ok.bin", "fine");
        if (c.result == 0)
            WriteFile(source + "/" + c.path, "long");
        WriteFile(source + "/" + index_path,
                  SignedIndex({Line("ok.bin", "A", "fine"), Line(c.path, "A", "long")}));
        FaultServer server(source);
        ASSERT_TRUE(server.Running());
        EngineHarness engine;
        UseSource(engine, server.Address());
        engine.AddRetranslation(index_path, dest, "A");
        const Outcome outcome = engine.Run();
        EXPECT_EQ(outcome.result, c.result);
        if (c.result == 0) {
            EXPECT_EQ(Tree(dest), Tree(source));
            continue;
        }
        EXPECT_EQ(server.Requests(), std::vector<std::string>{index_path});
        EXPECT_TRUE(Folders(dest).empty());
        EXPECT_TRUE(Tree(dest).empty());
        bool refused = false;
        for (const std::string& text : engine.Events().Texts())
            refused =
                refused || text == "The update index is refused: a path that is not a safe relative path";
        EXPECT_TRUE(refused);
    }
}

// No rollback: an index older than the one a destination holds, or of the same time with other bytes,
// is refused (nothing but the index is fetched); the same index again is up to date, a newer one is
// published, and an emptied destination takes any. Without the published state (the data folder lost,
// the destination moved) the index the destination holds still counts.
TEST_F(UpdateRun, RefusesAnIndexOlderThanThePublishedOne) {
    ::mkdir(Path("www").c_str(), 0755);
    FaultServer server(Path("www"));
    ASSERT_TRUE(server.Running());
    EngineHarness::Options options;
    options.data_folder = Path("data");
    EngineHarness engine(options);
    UseSource(engine, server.Address());
    std::string dest = Path("dest");
    engine.AddRetranslation(index_path, dest, "A");
    enum class Before { nothing, empty, lose_state, empty_and_lose_state, move };
    struct Step {
        const char* what;
        const char* published;
        const char* content; // of the one file
        std::int32_t result;
        Before before = Before::nothing; // what the administrator does first
    };
    const Step steps[] = {
        {"version 2", "2024-05-02T10:00:00Z", "two", 0},
        {"version 1, older", "2024-05-01T10:00:00Z", "one", -5},
        {"a second older by a second", "2024-05-02T09:59:59Z", "two", -5},
        {"the same time, other bytes", "2024-05-02T10:00:00Z", "TWO", -5},
        {"version 2 again", "2024-05-02T10:00:00Z", "two", 1},
        {"version 3", "2024-05-03T10:00:00Z", "three", 0},
        {"version 2 once the data folder is lost", "2024-05-02T10:00:00Z", "two", -5, Before::lose_state},
        {"version 3 again without its state", "2024-05-03T10:00:00Z", "three", 1, Before::lose_state},
        {"the same time, other bytes, in a moved destination", "2024-05-03T10:00:00Z", "THREE", -5,
         Before::move},
        {"version 1 into an emptied destination", "2024-05-01T10:00:00Z", "one", 0, Before::empty},
        {"an older one into an emptied destination without state", "2024-04-01T10:00:00Z", "zero", 0,
         Before::empty_and_lose_state},
    };
    std::string published_index;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        WriteFile(Path("www/bases/a.bin"), step.content);
        const std::string index =
            step.result == 1 ? published_index
                             : SignedIndex({Line("bases/a.bin", "A", step.content)}, "index", step.published);
        WriteFile(Path("www/" + index_path), index);
        if (step.before == Before::empty || step.before == Before::empty_and_lose_state) {
            ASSERT_EQ(std::system(("rm -rf '" + dest + "'/*").c_str()), 0);
        }
        if (step.before == Before::lose_state || step.before == Before::empty_and_lose_state) {
            ASSERT_EQ(std::system(("rm -rf '" + Path("data") + "'").c_str()), 0);
        }
        if (step.before == Before::move) {
            const std::string moved = dest + "-moved";
            ASSERT_EQ(::rename(dest.c_str(), moved.c_str()), 0);
            dest = moved;
            engine.ClearStages();
            engine.AddRetranslation(index_path, dest, "A");
        }
        const auto before = Tree(dest);
        const auto stamps = Stamps(dest);
        const std::size_t asked = server.Requests().size();
        engine.Events().events.clear();
        const Outcome outcome = engine.Run();
        EXPECT_EQ(outcome.result, step.result);
        if (step.result == 0) {
            published_index = index;
            EXPECT_EQ(Tree(dest), Tree(Path("www")));
            continue;
        }
        EXPECT_EQ(Tree(dest), before);
        EXPECT_EQ(Stamps(dest), stamps);
        EXPECT_EQ(server.Requests().size(), asked + 1); // the index only
        if (step.result == -5) {
            std::lock_guard<std::mutex> guard(engine.Events().lock);
            bool refused = false;
            for (const auto& event : engine.Events().events)
                refused = refused ||
                          (event.code == 2 &&
                           event.message ==
                               "The update index is refused: it is older than the index already published" &&
                           event.parameter == index_path);
            EXPECT_TRUE(refused);
        }
    }
}

TEST_F(UpdateRun, RefusesAnUnsafeIndexPathOfAFilter) {
    MakeSource(Path("source"), index_path, {"A"}, 1, 10);
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation("../" + index_path, Path("dest"), "A");
    EXPECT_EQ(engine.Run().result, -5);
    EXPECT_TRUE(Tree(Path("dest")).empty());
}

TEST_F(UpdateRun, FailsWithoutAReachableSourceOrItsIndex) {
    MakeSource(Path("source"), index_path, {"A"}, 2, 10);
    struct SourceCase {
        const char* what;
        std::vector<updater::UpdateSource> sources;
        std::string index;
    };
    const SourceCase cases[] = {
        {"a missing folder", {{3, AsciiText(Path("nowhere")), u"", false}}, index_path},
        {"a missing index", {{3, AsciiText(Path("source")), u"", false}}, "index/none.xml"},
        {"only the maker's servers", {{7, u"", u"diffs/", false}, {2, u"", u"", false}}, index_path},
        {"another scheme", {{3, u"ftp://127.0.0.1/x", u"", false}}, index_path},
        {"an address with credentials", {{3, u"http://user:secret@127.0.0.1:1/x", u"", false}}, index_path},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        EngineHarness engine;
        engine.SetSources(c.sources);
        engine.SetFolders(Path("base"), Path("data"), Path("temp"), Path("backup"));
        engine.AddRetranslation(c.index, Path("dest"), "A");
        const Outcome outcome = engine.Run();
        EXPECT_EQ(outcome.result, -6);
        EXPECT_EQ(outcome.text, "Update source is not available");
        EXPECT_TRUE(Tree(Path("dest")).empty());
        for (const std::string& text : engine.Events().Texts())
            EXPECT_EQ(text.find("secret"), std::string::npos) << text;
    }
}

// A fifo where the source's index belongs cannot hold the run in its open.
TEST_F(UpdateRun, EndsAtAFifoInAFolderSource) {
    ::mkdir(Path("source").c_str(), 0755);
    ::mkdir(Path("source/index").c_str(), 0755);
    ASSERT_EQ(::mkfifo(Path("source/" + index_path).c_str(), 0644), 0);
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    const Outcome outcome = engine.Run();
    ASSERT_TRUE(outcome.stopped);
    EXPECT_EQ(outcome.result, -6);
}

TEST_F(UpdateRun, SkipsSourcesWithoutAnAddressAndFallsBackToTheNext) {
    MakeSource(Path("source"), index_path, {"A"}, 2, 10);
    EngineHarness engine;
    engine.SetSources({{7, u"", u"diffs/", false},
                       {3, AsciiText(Path("nowhere")), u"diffs/", false},
                       {3, AsciiText(Path("source")), u"diffs/", false}});
    engine.SetFolders(Path("base"), Path("data"), Path("temp"), Path("backup"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    EXPECT_EQ(engine.Run().result, 0);
    EXPECT_EQ(Tree(Path("dest")), Tree(Path("source")));
    bool said = false;
    for (const std::string& text : engine.Events().Texts())
        said = said || text.find("kind 7 has no address") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(UpdateRun, LeavesAnIndexOfANewerFormatAlone) {
    WriteFile(Path("source/" + index_path),
              sample_source::Signed(Signer(), "<index format=\"2\"><part name=\"x\"/></index>"));
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    EXPECT_EQ(engine.Run().result, 1);
    EXPECT_TRUE(Tree(Path("dest")).empty());
    std::lock_guard<std::mutex> guard(engine.Events().lock);
    bool newer = false;
    for (const auto& event : engine.Events().events)
        newer = newer || (event.code == 22 && event.parameter == index_path);
    EXPECT_TRUE(newer);
}

TEST_F(UpdateRun, RunsOnePublisherPerDestination) {
    MakeSource(Path("source"), index_path, {"A"}, 2, 10);
    WriteFile(Path("dest/.keep"), "");
    const int held = ::open(Path("dest").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0); // another run's lock
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    const Outcome outcome = engine.Run();
    EXPECT_EQ(outcome.result, -7);
    EXPECT_EQ(outcome.text, "Destination folder is not available");
    EXPECT_EQ(Tree(Path("dest")).size(), 1u);
    ::close(held);
    EXPECT_EQ(engine.Run().result, 0);
}

TEST_F(UpdateRun, HashesPublishedFilesWhenNoStateIsKept) {
    MakeSource(Path("source"), index_path, {"A"}, 3, 1000);
    EngineHarness::Options options;
    options.key_value_storage = false;
    EngineHarness engine(options);
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    ASSERT_EQ(engine.Run().result, 0);
    const auto stamps = Stamps(Path("dest"));
    EXPECT_EQ(engine.Run().result, 1);
    EXPECT_EQ(Stamps(Path("dest")), stamps);
}

// The modification time of every folder below (and of) a folder, links not followed.
std::map<std::string, std::int64_t> FolderTimes(const std::string& folder) {
    std::map<std::string, std::int64_t> times;
    std::vector<std::string> folders = Folders(folder);
    folders.push_back("");
    for (const std::string& relative : folders) {
        struct stat st {};
        if (::lstat((folder + "/" + relative).c_str(), &st) == 0)
            times[relative] = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return times;
}

// An up-to-date run writes nothing anywhere: no file or folder of the destination, the temporary
// folder (no staging folder is made) or the data folder (the published state is unchanged) changes,
// and the key-value storage is not written.
TEST_F(UpdateRun, ARunThatChangesNothingWritesNothing) {
    MakeSource(Path("source"), index_path, {"A"}, 4, 3000);
    EngineHarness::Options options;
    options.state_file = Path("kv.bin");
    options.data_folder = Path("data");
    EngineHarness engine(options);
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    ASSERT_EQ(engine.Run().result, 0);
    ASSERT_EQ(Tree(Path("data")).size(), 1u); // the state file

    const auto look = [&] {
        std::vector<std::pair<std::map<std::string, std::pair<std::uint64_t, std::int64_t>>,
                              std::map<std::string, std::int64_t>>>
            seen;
        for (const char* folder : {"dest", "temp", "data"})
            seen.emplace_back(Stamps(Path(folder)), FolderTimes(Path(folder)));
        return seen;
    };
    const auto before = look();
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a change would show in the times
    EXPECT_EQ(engine.Run().result, 1);
    EXPECT_TRUE(look() == before);
    struct stat st {};
    EXPECT_NE(::stat(Path("kv.bin").c_str(), &st), 0); // never flushed: nothing was set in it
}

// The record of an earlier engine in the key-value storage is moved to its file by the first run and
// still keeps the destination from going back to an older index.
TEST_F(UpdateRun, AnEarlierEnginesRecordIsMovedAndStillRefusesAnOlderIndex) {
    WriteFile(Path("source/bases/a.bin"), "two");
    WriteFile(Path("source/" + index_path),
              SignedIndex({Line("bases/a.bin", "A", "two")}, "index", "2024-05-02T10:00:00Z"));
    EngineHarness::Options options;
    options.data_folder = Path("data");
    {
        EngineHarness engine(options);
        UseSource(engine, Path("source"));
        engine.AddRetranslation(index_path, Path("dest"), "A");
        ASSERT_EQ(engine.Run().result, 0);
    }
    // As an earlier engine left it: the record in the storage's file, no state file.
    char real[PATH_MAX];
    ASSERT_NE(::realpath(Path("dest").c_str(), real), nullptr);
    const auto files = Tree(Path("data/replivo-state"));
    ASSERT_EQ(files.size(), 1u);
    const std::string text = files.begin()->second;
    const auto state = updater_engine::DecodeStateFile(std::string(real) + "\n" + index_path,
                                                       std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(state);
    const std::string key = updater_engine::StateKey(real, index_path);
    const std::vector<std::uint8_t> value = updater_engine::EncodeState(*state);
    std::string record; // the harness's storage file: sizes, key, value
    const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(key.size()),
                                    static_cast<std::uint32_t>(value.size())};
    record.append(reinterpret_cast<const char*>(sizes), sizeof sizes);
    record += key + std::string(value.begin(), value.end());
    WriteFile(Path("kv.bin"), record);
    ASSERT_EQ(::unlink((Path("data/replivo-state/") + files.begin()->first).c_str()), 0);

    WriteFile(Path("source/bases/a.bin"), "one");
    WriteFile(Path("source/" + index_path),
              SignedIndex({Line("bases/a.bin", "A", "one")}, "index", "2024-05-01T10:00:00Z"));
    options.state_file = Path("kv.bin");
    EngineHarness engine(options);
    UseSource(engine, Path("source"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    EXPECT_EQ(engine.Run().result, -5);
    EXPECT_EQ(ReadFile(Path("dest/bases/a.bin")), "two");
    EXPECT_EQ(Tree(Path("data/replivo-state")), files); // the same record, in its file again
    EXPECT_EQ(ReadFile(Path("kv.bin")), "");            // and no longer in the storage
}

TEST_F(UpdateRun, HasNothingToFetchForATargetStage) {
    EngineHarness engine;
    UseSource(engine, Path("source"));
    engine.AddTarget();
    WriteFile(Path("source/x"), "");
    EXPECT_EQ(engine.Run().result, 1);
}

// The product's own components: only its three files, into the product's folders, checked and
// applied by the subscribers, with the old copies in the backup folder.
class OwnComponents : public RunTest {
protected:
    void WriteSource(const std::string& catalogue) {
        WriteFile(Path("source/trpc/updater.xml"), catalogue);
        WriteFile(Path("source/trpc/locale_products.ini"), "[texts]");
        WriteFile(Path("source/trpc/other.txt"), "not installed");
        WriteFile(Path("source/crl/tvscrl.rdb"), "revocations");
        WriteFile(Path("source/upd/updater.bin"), "self update");
        WriteFile(Path("source/index/u1313g.xml"),
                  SignedIndex({Line("trpc/updater.xml", "TRPC", catalogue),
                               Line("trpc/locale_products.ini", "TRPC", "[texts]"),
                               Line("trpc/other.txt", "TRPC", "not installed"),
                               Line("crl/tvscrl.rdb", "TVSCRL", "revocations"),
                               Line("upd/updater.bin", "Updater", "self update")}));
    }
    EngineHarness::Options Options(bool refuse = false) {
        EngineHarness::Options options;
        options.refuse_components = refuse;
        options.variables = {{"BaseFolder", Path("product/Bases")},
                             {"DataFolder", Path("product/Data")},
                             {"ProductFolder", Path("product")}};
        return options;
    }
    void Configure(EngineHarness& engine) {
        engine.SetSources({{3, AsciiText(Path("source")), u"diffs/", false}});
        engine.SetFolders("%BaseFolder%", "%DataFolder%", "%DataFolder%/temp/", "%ProductFolder%/Backup");
        engine.AddStandard("index/u1313g.xml", "Updater;TVSCRL;TRPC");
    }
};

TEST_F(OwnComponents, InstallsTheProductsFilesThroughItsSubscribers) {
    WriteSource("<catalogue v=\"1\"/>");
    EngineHarness engine(Options());
    Configure(engine);
    const Outcome outcome = engine.Run();
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(Tree(Path("product/Bases")),
              (std::map<std::string, std::string>{{"locale_products.ini", "[texts]"},
                                                  {"updater.xml", "<catalogue v=\"1\"/>"}}));
    EXPECT_EQ(Tree(Path("product/Data")),
              (std::map<std::string, std::string>{{"tvscrl.rdb", "revocations"}}));
    {
        std::lock_guard<std::mutex> guard(engine.Events().lock);
        const std::vector<std::string> expected = {"check TVSCRL", "apply TVSCRL", "check TRPC", "apply TRPC",
                                                   "publish 0"};
        EXPECT_EQ(std::vector<std::string>(engine.Events().calls.begin(), engine.Events().calls.end() - 1),
                  expected);
        const updater::UpdateInfo& trpc = engine.Events().checked.back();
        ASSERT_EQ(trpc.files.size(), 2u);
        EXPECT_EQ(trpc.files[0].filename, oru::wstring_t(u"updater.xml"));
        EXPECT_EQ(trpc.files[0].path, AsciiText(Path("product/Bases") + "/"));
        EXPECT_EQ(trpc.files[0].status, 1u);
    }
    bool updater_reported = false;
    for (const std::string& text : engine.Events().Texts())
        updater_reported = updater_reported || text == "Updater";
    EXPECT_TRUE(updater_reported);

    engine.Events().calls.clear();
    EXPECT_EQ(engine.Run().result, 1);
    EXPECT_EQ(engine.Events().calls.front(), "publish 1"); // nothing to check or apply

    WriteSource("<catalogue v=\"2\"/>");
    EXPECT_EQ(engine.Run().result, 0);
    EXPECT_EQ(ReadFile(Path("product/Bases/updater.xml")), "<catalogue v=\"2\"/>");
    EXPECT_EQ(ReadFile(Path("product/Backup/updater.xml")), "<catalogue v=\"1\"/>");
    const updater::UpdateInfo& trpc = engine.Events().checked.back();
    EXPECT_EQ(trpc.files[0].status, 1u);
    EXPECT_EQ(trpc.files[1].status, 0u); // locale_products.ini was up to date
}

TEST_F(OwnComponents, PutsTheOldFilesBackWhenASubscriberRefuses) {
    WriteSource("<catalogue v=\"1\"/>");
    {
        EngineHarness engine(Options());
        Configure(engine);
        ASSERT_EQ(engine.Run().result, 0);
    }
    WriteSource("<catalogue v=\"2\"/>");
    EngineHarness engine(Options(true));
    Configure(engine);
    EXPECT_EQ(engine.Run().result, -5);
    EXPECT_EQ(ReadFile(Path("product/Bases/updater.xml")), "<catalogue v=\"1\"/>");
    EXPECT_EQ(Tree(Path("product/Data")),
              (std::map<std::string, std::string>{{"tvscrl.rdb", "revocations"}}));
}

TEST_F(OwnComponents, SkipsAMissingStandardIndex) {
    WriteFile(Path("source/other.xml"), "");
    EngineHarness engine(Options());
    Configure(engine);
    EXPECT_EQ(engine.Run().result, 1);
    bool reported = false;
    for (const std::string& text : engine.Events().Texts())
        reported = reported || text == "index/u1313g.xml";
    EXPECT_TRUE(reported);
}

} // namespace
} // namespace engine_test
