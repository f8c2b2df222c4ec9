// A library in the place of the console library that has no entry run.
extern "C" __attribute__((visibility("default"))) int notRun(int, char**) {
    return 0;
}
