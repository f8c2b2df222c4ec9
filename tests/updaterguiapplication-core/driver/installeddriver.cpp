// The end-to-end driver: placed in an installed program folder, it loads the edition's library beside
// it by its full path and calls `run` as the launcher does, acting out a person's clicks from the moment
// the library's application exists (a pre-routine of the shared Qt library), and returns what `run`
// returned.
#include "runactor.h"

#include <QCoreApplication>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    char self[4096] = {};
    const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
    if (size <= 0)
        return 100;
    std::string library(self, static_cast<std::size_t>(size));
    library = library.substr(0, library.rfind('/') + 1) + "libreplivo-gui-core.so";
    void* module = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 101;
    }
    using Run = int (*)(int, char**);
    const auto run = reinterpret_cast<Run>(dlsym(module, "run"));
    if (!run)
        return 102;
    qAddPreRoutine(actOutRun);
    const int result = run(argc, argv);
    dlclose(module);
    return result;
}
