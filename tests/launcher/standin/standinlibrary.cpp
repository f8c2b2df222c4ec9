// A stand-in for the windowed edition's library: its run() appends what it received to the file that
// REPLIVO_STANDIN_RECORD names (this build's mark, then argc, then every argument, one line each) and
// returns the number in REPLIVO_STANDIN_RESULT (0 without one).
#include <cstdio>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int run(int argc, char** argv) {
    if (const char* record = std::getenv("REPLIVO_STANDIN_RECORD")) {
        if (std::FILE* file = std::fopen(record, "a")) {
            std::fprintf(file, "%s\n%d\n", STANDIN_MARK, argc);
            for (int i = 0; i < argc; ++i)
                std::fprintf(file, "%s\n", argv[i]);
            std::fclose(file);
        }
    }
    const char* result = std::getenv("REPLIVO_STANDIN_RESULT");
    return result ? std::atoi(result) : 0;
}
