// The launcher replivo-gui, started as a child process with an argv[0] of the test's choosing from a
// current folder of its own, its library and decoys of the same name placed by each test: the library
// beside the launcher runs with the arguments unchanged and its result becomes the status; a missing
// library or export ends with the framework's code; nothing of Qt or of the other subsystems is linked
// in. And the library path's text rules.
#include "guilauncher.h"

#include "system/filesystem.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char libraryName[] = "libreplivo-gui-core.so";

std::string utf8(const oru::wstring_t& text) {
    const oru::string_t converted = oru::filesystem::ToSystemPath(text);
    return std::string(converted.data(), converted.size());
}

std::string read(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A folder of the test's own: "program" with the launcher, "current" as the current folder and "search"
// on LD_LIBRARY_PATH, both holding a decoy of the library; the stand-in writes its record to "record".
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "replivo-launcher-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        for (const char* folder : {"program", "current", "search"})
            fs::create_directory(root / folder);
        fs::copy_file(LAUNCHER, launcher());
        fs::copy_file(DECOY_LIBRARY, root / "current" / libraryName);
        fs::copy_file(DECOY_LIBRARY, root / "search" / libraryName);
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path launcher() const { return root / "program" / "replivo-gui"; }
    void placeBeside(const char* library) { fs::copy_file(library, root / "program" / libraryName); }
    std::string record() const { return read(root / "record"); }

    // Starts `program` with these arguments (argv[0] included) and returns its exit status, or -1 when
    // it did not exit normally.
    int start(const fs::path& program, const std::vector<std::string>& arguments,
              const std::string& result = "0") {
        std::vector<std::string> environment = {"REPLIVO_STANDIN_RECORD=" + (root / "record").string(),
                                                "REPLIVO_STANDIN_RESULT=" + result,
                                                "LD_LIBRARY_PATH=" + (root / "search").string()};
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name))
                environment.push_back(std::string(name) + "=" + value);
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);

        const std::string current = (root / "current").string();
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(current.c_str()) == 0)
                execve(program.c_str(), argv.data(), envp.data());
            _exit(120);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }

    fs::path root;
};

TEST_F(Launcher, RunsTheLibraryBesideItWithItsArgumentsUnchanged) {
    placeBeside(STANDIN_LIBRARY);
    const std::vector<std::string> arguments = {"any name", "--first", "two words", "\xc3\xbcn\xc3\xaf", ""};
    EXPECT_EQ(start(launcher(), arguments), 0);
    EXPECT_EQ(record(), "beside\n5\nany name\n--first\ntwo words\n\xc3\xbcn\xc3\xaf\n\n");
}

TEST_F(Launcher, StartedThroughALinkRunsTheLibraryBesideTheProgramFile) {
    placeBeside(STANDIN_LIBRARY);
    fs::create_directory(root / "linked");
    fs::copy_file(DECOY_LIBRARY, root / "linked" / libraryName);
    fs::create_symlink(launcher(), root / "linked" / "replivo-gui");
    EXPECT_EQ(start(root / "linked" / "replivo-gui", {"replivo-gui"}), 0);
    EXPECT_EQ(record(), "beside\n1\nreplivo-gui\n");
}

TEST_F(Launcher, EndsWithTheLowByteOfRunsResult) {
    placeBeside(STANDIN_LIBRARY);
    const struct {
        const char* result;
        int status;
    } cases[] = {{"0", 0}, {"-2", 254}, {"7", 7}, {"300", 44}, {"-1", 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(start(launcher(), {"replivo-gui"}, c.result), c.status);
    }
}

TEST_F(Launcher, WithoutTheLibraryEndsWithModuleNotFoundAndRunsNoOther) {
    EXPECT_EQ(start(launcher(), {"replivo-gui"}), 0x80010112 & 0xff);
    EXPECT_EQ(record(), "");
    std::ofstream(root / "program" / libraryName) << "not a library";
    EXPECT_EQ(start(launcher(), {"replivo-gui"}), 0x80010112 & 0xff);
    EXPECT_EQ(record(), "");
}

TEST_F(Launcher, WithoutTheExportEndsWithSymbolNotFound) {
    placeBeside(NOEXPORT_LIBRARY);
    EXPECT_EQ(start(launcher(), {"replivo-gui"}), 0x80010107 & 0xff);
    EXPECT_EQ(record(), "");
}

// The output of a command, or an empty text.
std::string output(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, count);
        pclose(pipe);
    }
    return text;
}

TEST(LauncherProgram, LinksNoQtAndNothingOfTheOtherSubsystems) {
    const std::string needed = output(std::string("readelf -d '") + LAUNCHER + "' | grep NEEDED");
    EXPECT_NE(needed.find("libc.so"), std::string::npos) << needed;
    EXPECT_EQ(needed.find("Qt"), std::string::npos) << needed;
    const std::string symbols = output(std::string("nm -C '") + LAUNCHER + "'");
    ASSERT_NE(symbols.find("launchGui"), std::string::npos);
    for (const char* name :
         {"QPlimb", "Bindable", "LocalizationManager", "UpdateProcessor", "tvs::", "View::"})
        EXPECT_EQ(symbols.find(name), std::string::npos) << name;
}

TEST(GuiLibraryPath, AppendsTheLibraryAfterOneSeparator) {
    const struct {
        const char16_t* folder;
        const char* path;
    } cases[] = {
        {u"/opt/replivo", "/opt/replivo/libreplivo-gui-core.so"},
        {u"/", "/libreplivo-gui-core.so"},
        {u"C:\\", "C:\\libreplivo-gui-core.so"},
        {u"C:", "C:/libreplivo-gui-core.so"},
        {u"", "libreplivo-gui-core.so"},
    };
    for (const auto& c : cases) {
        oru::wstring_t path(c.folder);
        guiLibraryPath(path);
        EXPECT_EQ(utf8(path), c.path);
    }
}

TEST(ModuleDirectory, IsTheFolderOfTheRunningProgram) {
    oru::wstring_t folder;
    ASSERT_EQ(moduleDirectory(folder), 0);
    EXPECT_EQ(fs::path(utf8(folder)), fs::canonical("/proc/self/exe").parent_path());
}

} // namespace
