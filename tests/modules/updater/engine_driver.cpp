// engine_driver: one update run of the stand-in engine from the command line, through the same
// harness the tests use (a real locator with the modules, fakes of the bridge's services).
//
//   engine_driver --source LOCATION --dest FOLDER [--index PATH]... [--components A;B]
//                 [--temp FOLDER] [--state FILE] [--data FOLDER] [--timeout SECONDS]
//                 [--signing-set FOLDER] [--quiet 1]
//
// --state is the key-value storage's file; the data folder, where the engine keeps its published
// state, is the folder that file lies in (as the program's data folder holds both) unless --data
// names another. Without either the state lasts only for the run. --quiet 1 keeps and prints only the
// failure lines (for long runs, whose every line would otherwise stay in memory).
// The signature services trust the root of the update signing set (tools/tvs_fixture --update-pki)
// in FOLDER, the build's update-pki unless given.
// Prints the report lines and "result <n> <text>"; exits 0 for results 0 and 1, 1 otherwise, 2 for a
// usage or set-up error.
#include "engine_harness.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string source, dest, components = "", temp, state, data, signing_set = UPDATE_PKI_DIR;
    std::vector<std::string> indexes;
    unsigned timeout = 0;
    bool quiet = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--source")
            source = value;
        else if (option == "--dest")
            dest = value;
        else if (option == "--index")
            indexes.push_back(value);
        else if (option == "--components")
            components = value;
        else if (option == "--temp")
            temp = value;
        else if (option == "--state")
            state = value;
        else if (option == "--data")
            data = value;
        else if (option == "--signing-set")
            signing_set = value;
        else if (option == "--quiet")
            quiet = value == "1";
        else if (option == "--timeout")
            timeout = static_cast<unsigned>(std::atoi(value.c_str()));
        else
            source.clear();
    }
    if (source.empty() || dest.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: engine_driver --source LOCATION --dest FOLDER [--index PATH]... "
                             "[--components A;B] [--temp FOLDER] [--state FILE] [--data FOLDER] "
                             "[--timeout SECONDS] [--signing-set FOLDER]\n");
        return 2;
    }
    if (indexes.empty())
        indexes.push_back("index/u1313g.xml");
    try {
        engine_test::EngineHarness::Options options;
        options.state_file = state;
        if (data.empty() && !state.empty())
            data = state.find('/') == std::string::npos ? "." : state.substr(0, state.rfind('/') + 1);
        options.data_folder = data;
        options.keep_events = !quiet;
        options.signing_set = signing_set;
        engine_test::EngineHarness engine(options);
        oru::wstring_t location;
        for (const char c : source)
            location.append(static_cast<char16_t>(static_cast<unsigned char>(c)));
        engine.SetSources({{3, location, u"diffs/", false}});
        engine.SetFolders("", "", temp, "");
        engine.SetConnectionTimeout(timeout);
        for (const std::string& index : indexes)
            engine.AddRetranslation(index, dest, components); // no components: all of them
        const engine_test::Outcome outcome = engine.Run();
        for (const std::string& text : engine.Events().Texts())
            if (!text.empty())
                std::printf("%s\n", text.c_str());
        if (!outcome.stopped) {
            std::printf("no result\n");
            return 1;
        }
        std::printf("result %d %s\n", outcome.result, outcome.text.c_str());
        return outcome.result == 0 || outcome.result == 1 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "engine_driver: %s\n", e.what());
        return 2;
    }
}
