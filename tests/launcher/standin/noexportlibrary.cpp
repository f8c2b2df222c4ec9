// A library without the export run, in place of the windowed edition's library.
extern "C" __attribute__((visibility("default"))) int runner(int, char**) {
    return 0;
}
