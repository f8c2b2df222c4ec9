// A library in the place of the console library: its run prints its arguments joined by "|" and returns
// their count.
#include <cstdio>

extern "C" __attribute__((visibility("default"))) int run(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        std::printf(i ? "|%s" : "%s", argv[i]);
    std::printf("\n");
    return argc;
}
