// replivo-console: the console edition's launcher. It loads "libreplivo-console-core.so" from the folder
// of its own executable, by full path, calls the library's run() with its own arguments and exits with
// run()'s result. A library or entry that cannot be found is reported in one line on standard error
// (status 126 for the library, 127 for the entry, as a shell reports a missing program); run() is not
// called then. Nothing of the system is linked in.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* libraryName = "libreplivo-console-core.so";

// The folder of the running executable (/proc/self/exe); empty when it cannot be read.
std::string ownFolder() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < path.size()) {
            path.resize(static_cast<std::size_t>(length));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    const std::string folder = ownFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "replivo-console: cannot find the program folder: %s\n", std::strerror(errno));
        return 126;
    }
    const std::string path = folder + (folder == "/" ? "" : "/") + libraryName;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "replivo-console: cannot load %s\n", dlerror());
        return 126;
    }
    using Run = int (*)(int, char**);
    const auto run = reinterpret_cast<Run>(dlsym(library, "run"));
    if (!run) {
        std::fprintf(stderr, "replivo-console: %s has no entry run\n", path.c_str());
        return 127;
    }
    // Decision: the library stays loaded until the process ends. Unloading it would unload Qt with it
    // while Qt's global thread pool may still hold threads.
    return run(argc, argv);
}
