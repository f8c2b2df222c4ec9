#include "staging.h"

#include "index_path.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater_engine {

namespace {

bool RemoveBelow(int dir_fd) {
    DIR* dir = ::fdopendir(dir_fd);
    if (!dir) {
        ::close(dir_fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int sub =
                ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = sub >= 0 && RemoveBelow(sub) && ok;
            ok = ::unlinkat(::dirfd(dir), name.c_str(), AT_REMOVEDIR) == 0 && ok;
        } else {
            ok = ::unlinkat(::dirfd(dir), name.c_str(), 0) == 0 && ok;
        }
    }
    ::closedir(dir);
    return ok;
}

bool MakeEmptyFolder(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            return false;
        if (!RemoveTree(folder))
            return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0;
}

} // namespace

bool RemoveTree(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(folder.c_str()) == 0;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    RemoveBelow(fd);
    return ::rmdir(folder.c_str()) == 0;
}

std::optional<Staging> Staging::Open(const std::string& destination, const std::string& temp_folder) {
    struct stat dest;
    if (::stat(destination.c_str(), &dest) != 0 || !S_ISDIR(dest.st_mode))
        return std::nullopt;
    std::string hidden = destination;
    if (hidden.back() != '/')
        hidden.push_back('/');
    hidden += staging_folder_name;
    struct stat temp;
    if (!temp_folder.empty() && ::stat(temp_folder.c_str(), &temp) == 0 && S_ISDIR(temp.st_mode) &&
        temp.st_dev == dest.st_dev) {
        std::string folder = temp_folder;
        if (folder.back() != '/')
            folder.push_back('/');
        folder += "replivo-" + std::to_string(dest.st_dev) + "-" + std::to_string(dest.st_ino);
        if (MakeEmptyFolder(folder)) {
            RemoveTree(hidden); // left by an earlier run that staged in the destination
            return Staging(std::move(folder));
        }
    }
    if (MakeEmptyFolder(hidden))
        return Staging(std::move(hidden));
    return std::nullopt;
}

Staging::Staging(std::string folder)
    : m_folder(std::move(folder)) {}

Staging::Staging(Staging&& other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_next(other.m_next) {
    other.m_folder.clear();
}

Staging::~Staging() {
    if (!m_folder.empty())
        RemoveTree(m_folder);
}

std::string Staging::NewFileName() { // one thread at a time
    return m_folder + "/" + std::to_string(m_next++);
}

} // namespace updater_engine
