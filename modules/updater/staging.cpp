#include "staging.h"

#include "destination_folder.h"
#include "index_path.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace updater_engine {

namespace {

constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Removes everything below the folder; takes over the descriptor.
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
        ok = RemoveTree(::dirfd(dir), name) && ok;
    }
    ::closedir(dir);
    return ok;
}

// The staging folder `name` in `parent` made anew: what an earlier run left there goes to `leftover`
// first (a real folder), then it is removed. Invalid when it cannot be made.
UniqueFd MakeEmpty(int parent, const std::string& name, const Staging::Leftover& leftover) {
    struct stat st;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
            UniqueFd old(::openat(parent, name.c_str(), folder_flags));
            if (old.Valid() && leftover)
                leftover(old.Get());
        }
        if (!RemoveTree(parent, name))
            return {};
    }
    if (::mkdirat(parent, name.c_str(), 0700) != 0)
        return {};
    return UniqueFd(::openat(parent, name.c_str(), folder_flags));
}

UniqueFd Duplicate(int fd) {
    return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

} // namespace

bool RemoveTree(int parent_fd, const std::string& name) {
    struct stat st;
    if (::fstatat(parent_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlinkat(parent_fd, name.c_str(), 0) == 0;
    const int fd = ::openat(parent_fd, name.c_str(), folder_flags);
    if (fd >= 0)
        RemoveBelow(fd);
    return ::unlinkat(parent_fd, name.c_str(), AT_REMOVEDIR) == 0;
}

std::optional<Staging> Staging::Open(const DestinationFolder& destination, const std::string& temp_folder,
                                     const Leftover& leftover) {
    struct stat dest;
    if (::fstat(destination.Fd(), &dest) != 0)
        return std::nullopt;
    const std::string hidden(staging_folder_name);
    if (!temp_folder.empty()) {
        UniqueFd temp(::open(temp_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        if (temp.Valid() && ::fstat(temp.Get(), &st) == 0 && st.st_dev == dest.st_dev) {
            const std::string name =
                "replivo-" + std::to_string(dest.st_dev) + "-" + std::to_string(dest.st_ino);
            // A hidden folder an earlier run left in the destination (it staged there) comes first.
            struct stat old;
            if (::fstatat(destination.Fd(), hidden.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISDIR(old.st_mode)) {
                    UniqueFd left(::openat(destination.Fd(), hidden.c_str(), folder_flags));
                    if (left.Valid() && leftover)
                        leftover(left.Get());
                }
                RemoveTree(destination.Fd(), hidden);
            }
            UniqueFd fd = MakeEmpty(temp.Get(), name, leftover);
            if (fd.Valid())
                return Staging(std::move(temp), name, std::move(fd));
        }
    }
    UniqueFd parent = Duplicate(destination.Fd());
    if (!parent.Valid())
        return std::nullopt;
    UniqueFd fd = MakeEmpty(parent.Get(), hidden, leftover);
    if (!fd.Valid())
        return std::nullopt;
    return Staging(std::move(parent), hidden, std::move(fd));
}

Staging::~Staging() {
    if (!m_fd.Valid())
        return;
    m_fd.Reset();
    RemoveTree(m_parent.Get(), m_name);
}

} // namespace updater_engine
