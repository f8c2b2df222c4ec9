// A publication that fails part-way, or whose process is killed part-way, leaves the earlier version
// whole: a mirror of version 1 is offered version 2 (three files changed, one new in new folders, one no
// longer listed), a failure is injected at each placement step while the tests' own server holds back
// the last file, and the driver process is killed at each step that changes a folder; the destination
// is then compared byte for byte with version 1 (or version 2, once the publication was committed).
#include "run_fixture.h"

#include "fault_server.h"
#include "test_servers.h"
#include "traced_child.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace engine_test {
namespace {

const std::string index_path = "index/u0607g.xml";

class Publication : public RunTest {
protected:
    // Version 1 and version 2 of a source in `folder`.
    void WriteVersion1(const std::string& folder) {
        WriteVersion(folder, {{"bases/A/a.bin", "a-1"},
                              {"bases/B/b.bin", "b-1"},
                              {"bases/C/c.bin", "c-1"},
                              {"bases/old/gone.bin", "gone-1"}});
    }
    void WriteVersion2(const std::string& folder) {
        ::unlink((folder + "/bases/old/gone.bin").c_str());
        WriteVersion(folder, {{"bases/A/a.bin", "a-22"},
                              {"bases/B/b.bin", "b-22"},
                              {"bases/C/c.bin", "c-22"},
                              {"bases/D/sub/d.bin", "d-22"}});
    }
    void WriteVersion(const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& files) {
        std::vector<sample_source::IndexLine> lines;
        for (const auto& [path, content] : files) {
            WriteFile(folder + "/" + path, content);
            lines.push_back(Line(path, "A", content));
        }
        WriteFile(folder + "/" + index_path, SignedIndex(lines));
    }

    // Version 1 written to `source` and mirrored into `dest` by the engine, which is left set up so.
    void MirrorVersion1(EngineHarness& engine, const std::string& source, const std::string& dest) {
        WriteVersion1(source);
        UseSource(engine, source);
        engine.AddRetranslation(index_path, dest, "A");
        ASSERT_EQ(engine.Run().result, 0);
    }

    // The driver's arguments for a run from `source` into "dest" (the temporary folder "temp", the
    // published state beside them).
    std::vector<std::string> Driver(const std::string& source) {
        return {"--source", source,   "--dest",     Path("dest"), "--index",
                index_path, "--temp", Path("temp"), "--state",    Path("state.bin")};
    }
    // A run of the driver; its exit status as waitpid gives it.
    int Drive(const std::string& source, const std::string& log) {
        ChildProcess process;
        EXPECT_TRUE(process.Start(ENGINE_DRIVER, Driver(source), Path(log)));
        return process.Wait(120);
    }
    // "dest", "temp" and the state made afresh, and version 1 from "v1" mirrored by the driver.
    void DriveVersion1() {
        for (const char* gone : {"dest", "temp", "state.bin"})
            ASSERT_EQ(std::system(("rm -rf '" + Path(gone) + "'").c_str()), 0);
        ::mkdir(Path("temp").c_str(), 0755);
        const int status = Drive(Path("v1"), "v1.log");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(Path("v1.log"));
    }

    // The report's failure lines that name `path`.
    static bool Named(EngineHarness& engine, const std::string& path) {
        std::lock_guard<std::mutex> guard(engine.Events().lock);
        for (const auto& event : engine.Events().events)
            if (event.code == 2 && event.parameter == path)
                return true;
        return false;
    }
};

// Each placement step fails in turn: the files placed before it are taken out again, the earlier ones
// put back, the folders made removed. Once the fault is gone, the next run publishes version 2.
TEST_F(Publication, AFailedPlacementLeavesTheEarlierVersionWhole) {
    struct Fault {
        const char* what;
        std::string at; // the path the report names
        std::function<bool(const std::string& dest)> inject;
        std::function<void(const std::string& dest)> clear;
    };
    const std::string outside = Path("outside");
    const Fault faults[] = {
        {"the first file's folder is read-only", "bases/A/a.bin",
         [](const std::string& dest) { return MakeUnchangeable(dest + "/bases/A"); },
         [](const std::string& dest) { MakeChangeable(dest + "/bases/A"); }},
        {"the second file's folder is read-only", "bases/B/b.bin",
         [](const std::string& dest) { return MakeUnchangeable(dest + "/bases/B"); },
         [](const std::string& dest) { MakeChangeable(dest + "/bases/B"); }},
        {"a link in the third file's folder's place", "bases/C",
         [&](const std::string& dest) {
             return ::rename((dest + "/bases/C").c_str(), outside.c_str()) == 0 &&
                    ::symlink(outside.c_str(), (dest + "/bases/C").c_str()) == 0;
         },
         [&](const std::string& dest) {
             ::unlink((dest + "/bases/C").c_str());
             ::rename(outside.c_str(), (dest + "/bases/C").c_str());
         }},
        {"a file in the way of a folder to make", "bases/D",
         [](const std::string& dest) {
             WriteFile(dest + "/bases/D", "in the way");
             return true;
         },
         [](const std::string& dest) { ::unlink((dest + "/bases/D").c_str()); }},
        {"the index's folder is read-only", index_path,
         [](const std::string& dest) { return MakeUnchangeable(dest + "/index"); },
         [](const std::string& dest) { MakeChangeable(dest + "/index"); }},
    };
    int n = 0;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.what);
        const std::string source = Path("source-" + std::to_string(n));
        const std::string dest = Path("dest-" + std::to_string(n++));
        EngineHarness engine;
        ASSERT_NO_FATAL_FAILURE(MirrorVersion1(engine, source, dest));

        WriteVersion2(source);
        FaultServer server(source);
        ASSERT_TRUE(server.Running());
        server.SetFault("bases/D/sub/d.bin", FaultServer::Fault::hold);
        UseSource(engine, server.Address());
        ASSERT_EQ(engine.Start(), 0);
        ASSERT_TRUE(server.WaitForRequest("bases/D/sub/d.bin", 60));
        // Every file is looked at before the transfers start: the fault comes after, before placement.
        if (!fault.inject(dest)) { // root on a file system without the immutable attribute
            server.Release();
            engine.Wait();
            fault.clear(dest);
            std::printf("[ skipped  ] %s: the file system cannot make a folder read-only\n", fault.what);
            continue;
        }
        const Snapshot before = Take(dest);
        const Snapshot outside_before = Take(outside);
        server.Release();
        const Outcome outcome = engine.Wait();
        EXPECT_EQ(outcome.result, -7);
        EXPECT_EQ(outcome.text, "Destination folder is not available");
        EXPECT_TRUE(Take(dest) == before);
        EXPECT_TRUE(Take(outside) == outside_before);
        EXPECT_TRUE(Named(engine, fault.at));
        ExpectNoStaging(dest, Path("temp"));

        fault.clear(dest);
        EXPECT_EQ(engine.Run().result, 0);
        EXPECT_EQ(Tree(dest), Tree(source));
    }
}

// The driver is killed with SIGKILL at each step that changes a folder while it publishes version 2.
// The next run first undoes what was not committed (version 1 is back, byte for byte) or finishes
// what was (version 2), then goes on.
TEST_F(Publication, AKilledPublicationIsUndoneOrFinishedByTheNextRun) {
    WriteVersion1(Path("v1"));
    WriteVersion2(Path("v2"));
    WriteFile(Path("v2-index-only/" + index_path), ReadFile(Path("v2/" + index_path)));
    ASSERT_NO_FATAL_FAILURE(DriveVersion1());
    const auto version1 = Tree(Path("dest"));
    const TracedRun whole = RunTraced(ENGINE_DRIVER, Driver(Path("v2")), Path("count.log"), 0);
    if (!whole.traced)
        GTEST_SKIP() << "the process cannot be traced here";
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << ReadFile(Path("count.log"));
    const auto version2 = Tree(Path("v2"));
    ASSERT_EQ(Tree(Path("dest")), version2);
    ASSERT_GT(whole.calls, 8u);

    // How many calls a run makes varies a little (the fetching threads that get a file each make
    // their own staging folder): kill at every call until a run gets past the last one and ends.
    int undone = 0, finished = 0;
    bool committed = false;
    for (std::size_t k = 1;; ++k) {
        SCOPED_TRACE("killed at call " + std::to_string(k));
        ASSERT_NO_FATAL_FAILURE(DriveVersion1());
        const Snapshot before = Take(Path("dest"));
        const std::string log = "kill-" + std::to_string(k) + ".log";
        const TracedRun killed = RunTraced(ENGINE_DRIVER, Driver(Path("v2")), Path(log), k);
        if (!killed.killed) {
            ASSERT_GT(k, whole.calls / 2) << "a run ended after " << k - 1 << " calls";
            ASSERT_TRUE(WIFEXITED(killed.status) && WEXITSTATUS(killed.status) == 0) << ReadFile(Path(log));
            EXPECT_EQ(Tree(Path("dest")), version2);
            break;
        }

        // A source with version 2's index but none of its files: the next run publishes nothing of its
        // own, so the destination shows what it did with the interrupted publication.
        const std::string next = "next-" + std::to_string(k) + ".log";
        Drive(Path("v2-index-only"), next);
        const std::string report = ReadFile(Path(next));
        const bool was_undone = report.find("An interrupted publication was undone") != std::string::npos;
        const bool was_finished = report.find("An interrupted publication was finished") != std::string::npos;
        for (const char* problem : {"cannot be put back", "cannot be taken out", "cannot be read"})
            EXPECT_EQ(report.find(problem), std::string::npos) << report;
        if (was_undone) {
            EXPECT_FALSE(committed) << "undone after a kill at an earlier call was finished";
            EXPECT_TRUE(Take(Path("dest")) == before);
            ++undone;
        } else if (was_finished) {
            EXPECT_EQ(Tree(Path("dest")), version2);
            committed = true;
            ++finished;
        } else if (committed) { // killed once the publication was over
            EXPECT_EQ(Tree(Path("dest")), version2);
        } else { // killed before it began
            EXPECT_TRUE(Take(Path("dest")) == before);
        }
        ExpectNoStaging(Path("dest"), Path("temp"));

        // And the run after it publishes version 2.
        const int status = Drive(Path("v2"), "then-" + std::to_string(k) + ".log");
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(Tree(Path("dest")), version2);
    }
    EXPECT_GT(undone, 5);
    EXPECT_GT(finished, 0);
}

// What a killed publication left is settled at the start of the next run, under the destination's
// lock, even when no source can be reached after it: killed in the middle of the placements it is
// undone (version 1 is back), killed once it was committed it is finished (version 2); the run ends
// with the source's failure. A run offered version 1's older index after a kill once committed
// finishes version 2 and refuses it.
TEST_F(Publication, AKilledPublicationIsSettledWhenNoSourceCanBeReached) {
    WriteVersion1(Path("v1"));
    WriteVersion2(Path("v2"));
    ASSERT_NO_FATAL_FAILURE(DriveVersion1());
    const TracedRun whole = RunTraced(ENGINE_DRIVER, Driver(Path("v2")), Path("count.log"), 0);
    if (!whole.traced)
        GTEST_SKIP() << "the process cannot be traced here";
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << ReadFile(Path("count.log"));
    ASSERT_EQ(Tree(Path("dest")), Tree(Path("v2")));

    // The kill points, numbered as the tracer counts (the calls that change a folder, not the syncs):
    // the first rename puts the journal in place and each placement links the earlier file aside, then
    // renames the new one; the commit mark is the one file made and then synced with its folder before
    // the removals.
    std::size_t journal = 0, first_placed = 0, committed = 0, call = 0;
    for (std::size_t i = 0; i < whole.sequence.size(); ++i) {
        const std::string& step = whole.sequence[i];
        if (step == "fsync" || step == "fdatasync")
            continue;
        ++call;
        if (!journal && step == "rename")
            journal = call;
        else if (journal && !first_placed && step == "rename")
            first_placed = call; // the earlier copies are kept aside by then
        else if (journal && !committed && step == "create" && i + 1 < whole.sequence.size() &&
                 whole.sequence[i + 1] == "fsync")
            committed = call + 1; // the first removal
    }
    const std::size_t mid_placement = first_placed + 1; // one file placed, the next about to be
    ASSERT_GT(journal, 0u);
    ASSERT_GT(first_placed, journal);
    ASSERT_GT(committed, mid_placement);

    struct Kill {
        const char* what;
        std::size_t at;
        bool version2;
        std::string next_source;
        std::vector<std::string> said; // by the next run
    };
    const std::string undone = "An interrupted publication was undone";
    const std::string finished = "An interrupted publication was finished";
    const std::string unreachable = "result -6 Update source is not available";
    const Kill kills[] = {
        {"in the middle of the placements", mid_placement, false, Path("nowhere"), {undone, unreachable}},
        {"once committed", committed, true, Path("nowhere"), {finished, unreachable}},
        {"once committed, then offered the older index",
         committed,
         true,
         Path("v1"),
         {finished, "The update index is refused: it is older than the index already published",
          "result -5 Update files are damaged"}},
    };
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.what);
        ASSERT_NO_FATAL_FAILURE(DriveVersion1());
        const Snapshot version1 = Take(Path("dest"));
        const std::string log = std::string("kill-") + std::to_string(kill.at) + ".log";
        ASSERT_TRUE(RunTraced(ENGINE_DRIVER, Driver(Path("v2")), Path(log), kill.at).killed);
        ASSERT_NE(Tree(Path("dest")), Tree(Path("v2")));
        ASSERT_FALSE(Take(Path("dest")) == version1);

        const std::string next = log + ".next";
        const int status = Drive(kill.next_source, next);
        const std::string report = ReadFile(Path(next));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << report;
        for (const std::string& line : kill.said)
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
        if (kill.version2)
            EXPECT_EQ(Tree(Path("dest")), Tree(Path("v2")));
        else
            EXPECT_TRUE(Take(Path("dest")) == version1);
        ExpectNoStaging(Path("dest"), Path("temp"));
    }
}

// The temporary folder may be shared with other users: what is at the staging folder's place there is
// taken as an earlier run's only when it is a folder of this user that no one else may change, and its
// journal only from a file of this user. A forged folder of another user, or one others may write to,
// with a committed journal that removes the mirror's files, and another user's file there are left
// alone: the destination stays as it is, the run stages in the destination instead and ends as it
// would without them. A journal of another user in this user's own folder is not read: the folder is
// kept, and the destination takes no publication until it is settled.
TEST_F(Publication, ALeftoverInTheTemporaryFolderThatIsNotTheRunsOwnIsLeftAlone) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making files of another user needs root";
    const uid_t other = 65534;
    const std::string forged =
        "replivo-publication 1\nremove\t" + index_path + "\nremove\tbases/B/b.bin\nend\n";
    struct Case {
        const char* what;
        bool folder;
        mode_t mode;
        uid_t folder_owner;
        uid_t journal_owner;
        std::int32_t same, next; // the results with the source as mirrored, and with version 2
    };
    const Case cases[] = {
        {"a folder of another user", true, 0777, other, other, 1, 0},
        {"a folder of this user that others may write to", true, 0777, 0, 0, 1, 0},
        {"a file of another user", false, 0644, other, other, 1, 0},
        {"this user's own folder with another user's journal", true, 0700, 0, other, -7, -7},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Path("source-" + std::to_string(n));
        const std::string dest = Path("dest-" + std::to_string(n++));
        EngineHarness engine;
        ASSERT_NO_FATAL_FAILURE(MirrorVersion1(engine, source, dest));

        struct stat st;
        ASSERT_EQ(::stat(dest.c_str(), &st), 0);
        const std::string place =
            Path("temp/replivo-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino));
        if (c.folder) {
            ASSERT_EQ(::mkdir(place.c_str(), 0700), 0);
            WriteFile(place + "/publication", forged);
            WriteFile(place + "/publication.committed", "");
            for (const char* name : {"/publication", "/publication.committed"})
                ASSERT_EQ(::lchown((place + name).c_str(), c.journal_owner, c.journal_owner), 0);
        } else {
            WriteFile(place, forged);
        }
        ASSERT_EQ(::chmod(place.c_str(), c.mode), 0);
        ASSERT_EQ(::lchown(place.c_str(), c.folder_owner, c.folder_owner), 0);
        // What is there, with its owner and mode, as it was made.
        const auto contents = [&] {
            return c.folder ? Tree(place) : std::map<std::string, std::string>{{"", ReadFile(place)}};
        };
        const auto left = contents();
        const auto left_alone = [&] {
            ASSERT_EQ(::lstat(place.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, c.folder_owner);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(contents(), left);
        };

        const Snapshot before = Take(dest);
        EXPECT_EQ(engine.Run().result, c.same);
        EXPECT_TRUE(Take(dest) == before);
        left_alone();

        WriteVersion2(source);
        engine.Events().events.clear();
        EXPECT_EQ(engine.Run().result, c.next);
        if (c.next == 0) {
            EXPECT_EQ(Tree(dest), Tree(source));
            bool told = false;
            for (const std::string& text : engine.Events().Texts())
                told = told || text.find("The temporary folder holds a staging folder of another user") == 0;
            EXPECT_TRUE(told);
        } else {
            EXPECT_TRUE(Take(dest) == before);
        }
        EXPECT_NE(::access((dest + "/.replivo-staging").c_str(), F_OK), 0);
        left_alone();
    }
}

// Every staged file is on the disk before anything is placed, synced by its own writer (files of
// several blocks by their writer threads, the index's copy and the journal by the thread that writes
// them), and then the staging folder with their names; nothing syncs the whole file system, so no
// run waits for other programs' data.
TEST_F(Publication, StagedFilesAreDurableBeforeAnythingIsPlacedWithoutSyncingTheFileSystem) {
    MakeSource(Path("source"), index_path, {"A"}, 4, 3u << 20);
    ::mkdir(Path("temp").c_str(), 0755);
    const TracedRun run = RunTraced(ENGINE_DRIVER,
                                    {"--source", Path("source"), "--dest", Path("dest"), "--index",
                                     index_path, "--temp", Path("temp"), "--state", Path("state.bin")},
                                    Path("driver.log"), 0);
    if (!run.traced)
        GTEST_SKIP() << "the process cannot be traced here";
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << ReadFile(Path("driver.log"));
    ASSERT_EQ(Tree(Path("dest")), Tree(Path("source")));

    const std::vector<std::string>& calls = run.sequence;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "syncfs"), 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sync"), 0);
    // The first rename puts the journal in place, the second places the first file.
    const auto journal = std::find(calls.begin(), calls.end(), "rename");
    ASSERT_NE(journal, calls.end());
    const auto placed = std::find(journal + 1, calls.end(), "rename");
    ASSERT_NE(placed, calls.end());
    EXPECT_GE(std::count(calls.begin(), journal, "fdatasync"), 4 + 2); // the files, the index, the journal
    EXPECT_NE(std::find(journal, placed, "fsync"), placed);            // the staging folder
}

// What a killed run left that cannot be put back now (the folder refuses changes) is kept, the earlier
// file with it: the run fails, and a later run, once the folder takes changes again, puts it back.
TEST_F(Publication, AnInterruptedPublicationThatCannotBeUndoneNowIsKept) {
    WriteVersion1(Path("v1"));
    WriteVersion2(Path("v2"));
    WriteFile(Path("v2-index-only/" + index_path), ReadFile(Path("v2/" + index_path)));
    EngineHarness engine;
    UseSource(engine, Path("v1"));
    engine.AddRetranslation(index_path, Path("dest"), "A");
    ASSERT_EQ(engine.Run().result, 0);
    const Snapshot version1 = Take(Path("dest"));

    // As a run killed right after placing the new a.bin leaves it (the journal's format is README.md's).
    struct stat st;
    ASSERT_EQ(::stat(Path("dest").c_str(), &st), 0);
    const std::string staging =
        Path("temp/replivo-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino));
    ASSERT_EQ(::mkdir(staging.c_str(), 0700), 0);
    ASSERT_EQ(::link(Path("dest/bases/A/a.bin").c_str(), (staging + "/aside-0").c_str()), 0);
    WriteFile(staging + "/1", "b-22"); // not placed yet
    WriteFile(Path("dest/bases/A/a.bin.new"), "a-22");
    ASSERT_EQ(::rename(Path("dest/bases/A/a.bin.new").c_str(), Path("dest/bases/A/a.bin").c_str()), 0);
    WriteFile(staging + "/publication", "replivo-publication 1\nplace\t0\t1\tbases/A/a.bin\nplace\t1\t1\t"
                                        "bases/B/b.bin\nend\n");
    if (!MakeUnchangeable(Path("dest/bases/A")))
        GTEST_SKIP() << "the file system cannot make a folder read-only";

    UseSource(engine, Path("v2-index-only"));
    const Outcome refused = engine.Run();
    MakeChangeable(Path("dest/bases/A"));
    EXPECT_EQ(refused.result, -7);
    EXPECT_EQ(ReadFile(staging + "/aside-0"), "a-1"); // the earlier file is kept
    EXPECT_EQ(ReadFile(Path("dest/bases/A/a.bin")), "a-22");

    const Outcome next = engine.Run();
    EXPECT_EQ(next.result, -6); // undone; then version 2's files are not to be had
    EXPECT_EQ(Tree(Path("dest")), version1.files);
    ExpectNoStaging(Path("dest"), Path("temp"));
    bool undone = false;
    for (const std::string& text : engine.Events().Texts())
        undone = undone || text == "An interrupted publication was undone";
    EXPECT_TRUE(undone);
}

} // namespace
} // namespace engine_test
