// Nothing outside a destination is ever read, written or removed: the destination folder's walk never
// follows a link, and whole runs from a real nginx meet links where the mirror's folders and files
// belong, and links and files where the staging folder belongs.
#include "destination_folder.h"

#include "run_fixture.h"
#include "test_servers.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine_test {
namespace {

using updater_engine::DestinationFolder;
using updater_engine::Lookup;

// Used below both the source and the destination, since a mirror keeps the source's relative
// paths.
const std::string index_path = "index/u0607g.xml";

class Destination : public RunTest {
protected:
    // The names in a folder, whatever they are.
    static std::vector<std::string> Entries(const std::string& folder) {
        // A folder that cannot be opened gives an empty list. The names come in the order of
        // readdir, which is not specified, so callers sort before comparing.
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (const dirent* entry = ::readdir(dir))
                if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                    names.push_back(entry->d_name);
            ::closedir(dir);
        }
        return names;
    }
    // lstat looks at the link itself, where stat would follow it and report the target.
    static bool IsLink(const std::string& path) {
        struct stat st;
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
};

TEST_F(Destination, TheWalkStopsAtEveryLinkAndNamesIt) {
    WriteFile(Path("outside/secret.bin"), "outside");
    WriteFile(Path("dest/bases/a.bin"), "a");
    // The links lead to things that exist and can be read, so a walk that followed them would
    // succeed and the checks below would notice.
    ASSERT_EQ(::symlink(Path("outside").c_str(), Path("dest/linked").c_str()), 0);
    ASSERT_EQ(::symlink(Path("outside/secret.bin").c_str(), Path("dest/bases/file-link.bin").c_str()), 0);
    // value() throws when the folder cannot be opened, which ends the test here.
    const DestinationFolder folder = DestinationFolder::Open(Path("dest")).value();
    struct Case {
        std::string path;
        Lookup::Found found;
        // Where the walk stopped: the first part of the path that is a link or not a folder, or
        // the whole path when something is missing.
        std::string at;
    };
    // What lies behind a link does not matter: "linked/deeper/x.bin" does not exist, yet the
    // answer is the link at "linked" and not a missing file. A file used as a folder is named in
    // the same way, and "..", or a slash at the end, fails the lookup.
    const Case cases[] = {
        {"bases/a.bin", Lookup::Found::file, "bases/a.bin"},
        {"bases", Lookup::Found::folder, "bases"},
        {"bases/none.bin", Lookup::Found::missing, "bases/none.bin"},
        {"none/x/y.bin", Lookup::Found::missing, "none/x/y.bin"},
        {"linked", Lookup::Found::link, "linked"},
        {"linked/secret.bin", Lookup::Found::link, "linked"},
        {"linked/deeper/x.bin", Lookup::Found::link, "linked"},
        {"bases/file-link.bin", Lookup::Found::link, "bases/file-link.bin"},
        {"bases/a.bin/x", Lookup::Found::not_folder, "bases/a.bin"},
        {"bases/../../outside/secret.bin", Lookup::Found::failed, "bases/.."}, // never leaves the folder
        {"..", Lookup::Found::failed, ".."},
        {"bases/", Lookup::Found::failed, "bases/"},
    };
    for (const Case& c : cases) {
        const Lookup lookup = folder.Find(c.path);
        EXPECT_EQ(lookup.found, c.found) << c.path;
        EXPECT_EQ(lookup.at, c.at) << c.path;
    }
    Lookup lookup;
    EXPECT_FALSE(folder.OpenFile("linked/secret.bin", &lookup).Valid());
    EXPECT_FALSE(folder.OpenFile("bases/file-link.bin", &lookup).Valid());
    EXPECT_EQ(lookup.found, Lookup::Found::link);
    EXPECT_TRUE(folder.OpenFile("bases/a.bin", &lookup).Valid());
    std::vector<std::string> made;
    // OpenFolder makes the folders that are missing and lists them in made. Behind a link it must
    // make none, so the list stays empty.
    EXPECT_FALSE(folder.OpenFolder("linked/new", &lookup, &made).Valid());
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(folder.OpenFolder("new/deeper", &lookup, &made).Valid());
    // Parents come before their children, each with its path from the destination.
    EXPECT_EQ(made, (std::vector<std::string>{"new", "new/deeper"}));
    EXPECT_FALSE(folder.RemoveFile("linked/secret.bin"));
    EXPECT_FALSE(folder.RemoveFile("bases/file-link.bin"));
    // RemoveFile refuses a link altogether: it removes neither the target nor the link.
    EXPECT_TRUE(IsLink(Path("dest/bases/file-link.bin")));
    EXPECT_EQ(Tree(Path("outside")), (std::map<std::string, std::string>{{"secret.bin", "outside"}}));
}

// Version 1 is mirrored; then a link takes the place of a folder or file of the mirror (pointing at a
// folder or file outside the destination), and version 2 comes. The stage fails, its report names
// the link, and neither the destination nor what is outside it changes. A link or file where the
// destination's staging folder belongs is removed itself, one where the temporary folder's belongs
// (a folder other users may share) is left alone, and the run goes on.
TEST_F(Destination, ALinkWhereTheMirrorBelongsFailsTheStageAndNothingOutsideIsTouched) {
    ::mkdir(Path("www").c_str(), 0755);
    ::mkdir(Path("nginx").c_str(), 0755);
    // One server for all cases; each case has its own folder below www and so its own source
    // address.
    HttpServer server(Path("www"), Path("nginx"), {});
    ASSERT_TRUE(server.Running()) << server.Error();
    struct Case {
        const char* what;
        // Replaces something in the destination with a link to (or a file of) the folder outside.
        std::function<void(const std::string& dest, const std::string& outside)> act;
        std::vector<std::pair<std::string, std::string>> version2;
        // Also chooses which half of the checks at the end of the loop applies.
        std::string named;                // the path the report names; empty: the run publishes version 2
        bool no_temporary_folder = false; // staging in the destination's hidden folder
    };
    const auto move_out = [](const std::string& dest, const std::string& outside, const std::string& path) {
        // The real folder moves outside and a link takes its place, so the old path still leads to
        // the same files. Code that followed the link would run without an error and change the
        // files outside.
        ASSERT_EQ(::rename((dest + "/" + path).c_str(), outside.c_str()), 0);
        ASSERT_EQ(::symlink(outside.c_str(), (dest + "/" + path).c_str()), 0);
    };
    const auto link_file = [](const std::string& dest, const std::string& outside, const std::string& path) {
        // The target gets the same content as the mirrored file, so a check that read through the
        // link would find size and digest right. The file has to be refused for being a link.
        WriteFile(outside + "/target.bin", ReadFile(dest + "/" + path));
        ASSERT_EQ(::unlink((dest + "/" + path).c_str()), 0);
        ASSERT_EQ(::symlink((outside + "/target.bin").c_str(), (dest + "/" + path).c_str()), 0);
    };
    // Against version 1 two files have new content and bases/QGS/1.bin is the same, so a run meets
    // both files to replace and a file to keep.
    const std::vector<std::pair<std::string, std::string>> changed = {
        {"bases/QGS/0.bin", "zero-2"}, {"bases/QGS/1.bin", "one-1"}, {"other/x.bin", "x-2"}};
    // The cases differ in which part of the work meets the link. When version 2 leaves files out,
    // it is their removal; with the list changed, it is replacing a file, keeping one or storing
    // the index. The last three put something where a staging folder belongs.
    const Case cases[] = {
        {"the folder of files no longer listed is a link",
         [&](const std::string& d, const std::string& o) { move_out(d, o, "bases"); },
         {{"other/x.bin", "x-2"}},
         "bases"},
        {"a deeper folder of a changed file is a link",
         [&](const std::string& d, const std::string& o) { move_out(d, o, "bases/QGS"); }, changed,
         "bases/QGS"},
        {"the index's folder is a link",
         [&](const std::string& d, const std::string& o) { move_out(d, o, "index"); }, changed, "index"},
        {"an unchanged file is a link",
         [&](const std::string& d, const std::string& o) { link_file(d, o, "bases/QGS/1.bin"); }, changed,
         "bases/QGS/1.bin"},
        {"a file no longer listed is a link",
         [&](const std::string& d, const std::string& o) { link_file(d, o, "bases/QGS/1.bin"); },
         {{"bases/QGS/0.bin", "zero-2"}},
         "bases/QGS/1.bin"},
        {"a link where the temporary folder's staging folder belongs",
         [&](const std::string& d, const std::string& o) {
             // The staging folder's name is made from the destination's device and inode numbers,
             // so it can only be computed once the first run has created the destination.
             struct stat st;
             ASSERT_EQ(::stat(d.c_str(), &st), 0);
             // A file behind the link shows whether clearing the staging folder reached through
             // it.
             WriteFile(o + "/kept.bin", "kept");
             ::mkdir(Path("temp").c_str(), 0755);
             const std::string staging =
                 Path("temp/replivo-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino));
             ASSERT_EQ(::symlink(o.c_str(), staging.c_str()), 0);
         },
         changed, ""},
        {"a link where the hidden staging folder belongs",
         [&](const std::string& d, const std::string& o) {
             WriteFile(o + "/kept.bin", "kept");
             ASSERT_EQ(::symlink(o.c_str(), (d + "/.replivo-staging").c_str()), 0);
         },
         changed, "", true},
        {"a file where the hidden staging folder belongs",
         [&](const std::string& d, const std::string&) { WriteFile(d + "/.replivo-staging", "left over"); },
         changed, "", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case has its own source, destination and outside folder, so what one leaves behind
        // cannot affect the next. The temporary folder is shared.
        const std::string name = "case-" + std::to_string(n++);
        const std::string source = Path("www/" + name);
        const std::string dest = Path("dest-" + name);
        const std::string outside = Path("outside-" + name);
        ::mkdir(outside.c_str(), 0755);
        WriteFile(source + "/bases/QGS/0.bin", "zero-1");
        WriteFile(source + "/bases/QGS/1.bin", "one-1");
        WriteFile(source + "/other/x.bin", "x-1");
        // The lines describe the contents written just above, and the second version below needs a
        // new index for the same reason.
        WriteFile(source + "/" + index_path,
                  SignedIndex({Line("bases/QGS/0.bin", "QGS", "zero-1"),
                               Line("bases/QGS/1.bin", "QGS", "one-1"), Line("other/x.bin", "QGS", "x-1")}));
        EngineHarness engine;
        UseSource(engine, server.Address() + name + "/");
        // An empty temporary folder makes the engine stage inside the destination.
        if (c.no_temporary_folder)
            engine.SetFolders(Path("base"), Path("data"), "", Path("backup"));
        engine.AddRetranslation(index_path, dest, "QGS");
        // Version 1 has to be published first, because act replaces files and folders that this
        // run creates.
        ASSERT_EQ(engine.Run().result, 0);

        c.act(dest, outside);
        std::vector<sample_source::IndexLine> lines;
        for (const auto& [path, content] : c.version2) {
            WriteFile(source + "/" + path, content);
            lines.push_back(Line(path, "QGS", content));
        }
        WriteFile(source + "/" + index_path, SignedIndex(lines));
        // Taken after act, so the link itself belongs to the state that a failed run must keep.
        const Snapshot before = Take(dest);
        const Snapshot outside_before = Take(outside);
        // The temporary folder may still hold the link from an earlier case, so its names are
        // compared with what was there before the run and not with an empty list.
        std::vector<std::string> temp_before = Entries(Path("temp"));
        std::sort(temp_before.begin(), temp_before.end());
        const Outcome outcome = engine.Run();
        // Checked for every case, whether the run is expected to fail or to publish.
        EXPECT_TRUE(Take(outside) == outside_before);
        if (c.named.empty()) {
            EXPECT_EQ(outcome.result, 0);
            // The files of version 2 and the index are all that may be left in the destination;
            // anything else there, such as a leftover from staging, makes the maps differ.
            std::map<std::string, std::string> expected;
            for (const auto& [path, content] : c.version2)
                expected[path] = content;
            expected[index_path] = ReadFile(source + "/" + index_path);
            EXPECT_EQ(Tree(dest), expected);
            ExpectNoStaging(dest, Path("temp"));
            // The link was removed itself, while the comparison above has shown that the folder it
            // led to is unchanged.
            EXPECT_FALSE(IsLink(dest + "/.replivo-staging"));
            std::vector<std::string> temp_after = Entries(Path("temp"));
            std::sort(temp_after.begin(), temp_after.end());
            EXPECT_EQ(temp_after, temp_before); // a link there is left, and no staging folder stays
            // The checks below are for runs that must fail.
            continue;
        }
        EXPECT_EQ(outcome.result, -7);
        // Even files that could have been updated without meeting the link keep version 1: the
        // stage is published whole or not at all.
        EXPECT_TRUE(Take(dest) == before);
        EXPECT_TRUE(IsLink(dest + "/" + c.named));
        // The list of events is shared and has its own lock, which is held while it is read.
        std::lock_guard<std::mutex> guard(engine.Events().lock);
        bool named = false;
        // One event is enough, but the path and the words about the link must be in the same one.
        // Other events may come before or after it.
        for (const auto& event : engine.Events().events)
            named = named || (event.code == 2 && event.parameter == c.named &&
                              event.message.find("symbolic link") != std::string::npos);
        EXPECT_TRUE(named);
    }
}

} // namespace
} // namespace engine_test
