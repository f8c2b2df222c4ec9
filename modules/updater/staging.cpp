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

// Empties the open folder `name` of `parent` through its descriptor, then removes the name. Only an
// empty folder goes by its name: whatever took the place meanwhile is neither emptied nor removed.
bool RemoveOpenFolder(int parent, const std::string& name, UniqueFd folder) {
    const bool emptied = RemoveBelow(folder.Release());
    return emptied && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
}

// Settles what an earlier run left at `name` in `parent`: a real folder goes to `leftover` first and is
// then removed through the descriptor looked at; anything else there is removed itself (a link, never
// what it points to). False when it is kept or cannot be removed.
bool Settle(int parent, const std::string& name, const Staging::Leftover& leftover) {
    struct stat st;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        UniqueFd old(::openat(parent, name.c_str(), folder_flags));
        if (old.Valid()) {
            if (leftover && !leftover(old.Get()))
                return false;
            return RemoveOpenFolder(parent, name, std::move(old));
        }
    }
    return RemoveTree(parent, name);
}

// Whether the open folder is one only the effective user may change: a folder of that user that neither
// its group nor others may write to.
bool OwnPrivateFolder(int fd) {
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The staging folder's place in the temporary folder, which other users may share (a 1777 folder):
// what an earlier run of this user left there (a real folder OwnPrivateFolder accepts) goes to
// `leftover` and is removed through the descriptor checked; anything else is not this engine's to read
// or remove, and is left as it is.
enum class SharedPlace { free, kept, foreign };
SharedPlace SettleShared(int parent, const std::string& name, const Staging::Leftover& leftover) {
    struct stat st;
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? SharedPlace::free : SharedPlace::foreign;
    if (!S_ISDIR(st.st_mode))
        return SharedPlace::foreign;
    UniqueFd old(::openat(parent, name.c_str(), folder_flags));
    if (!old.Valid() || !OwnPrivateFolder(old.Get()))
        return SharedPlace::foreign;
    if (leftover && !leftover(old.Get()))
        return SharedPlace::kept;
    return RemoveOpenFolder(parent, name, std::move(old)) ? SharedPlace::free : SharedPlace::kept;
}

// A new folder only the effective user may change (checked once it is open, since the name may be
// another's by then in a shared folder); invalid when it cannot be made, with `*taken` when the name
// is not the engine's.
UniqueFd MakeFolder(int parent, const std::string& name, bool* taken = nullptr) {
    if (::mkdirat(parent, name.c_str(), 0700) != 0) {
        if (taken)
            *taken = errno == EEXIST;
        return {};
    }
    UniqueFd fd(::openat(parent, name.c_str(), folder_flags));
    if (fd.Valid() && !OwnPrivateFolder(fd.Get())) {
        if (taken)
            *taken = true;
        return {};
    }
    return fd;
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
    const std::string in_temp = "replivo-" + std::to_string(dest.st_dev) + "-" + std::to_string(dest.st_ino);
    UniqueFd temp;
    if (!temp_folder.empty()) {
        temp = UniqueFd(::open(temp_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st;
        if (temp.Valid() && (::fstat(temp.Get(), &st) != 0 || st.st_dev != dest.st_dev))
            temp.Reset(); // on another file system: files could not be renamed into place
    }
    // What earlier runs left at either place comes first; while one of them must be kept (it holds
    // earlier files not yet put back) the destination takes no new publication.
    if (!Settle(destination.Fd(), hidden, leftover))
        return std::nullopt;
    const SharedPlace shared = temp.Valid() ? SettleShared(temp.Get(), in_temp, leftover) : SharedPlace::free;
    if (shared == SharedPlace::kept)
        return std::nullopt;
    bool taken = false;
    if (shared == SharedPlace::foreign) {
        temp.Reset();
        taken = true;
    }
    UniqueFd parent = Duplicate(destination.Fd());
    if (!parent.Valid())
        return std::nullopt;
    Staging staging(std::move(temp), in_temp, std::move(parent));
    staging.m_temp_taken = taken;
    return staging;
}

bool Staging::Make() {
    if (m_fd.Valid())
        return true;
    if (m_temp.Valid()) {
        m_fd = MakeFolder(m_temp.Get(), m_in_temp, &m_temp_taken);
        m_parent = m_temp.Get();
        m_name = m_in_temp;
    }
    if (!m_fd.Valid()) {
        m_fd = MakeFolder(m_destination.Get(), std::string(staging_folder_name));
        m_parent = m_destination.Get();
        m_name = std::string(staging_folder_name);
    }
    return m_fd.Valid();
}

Staging::~Staging() {
    if (!m_fd.Valid() || m_keep)
        return;
    RemoveOpenFolder(m_parent, m_name, std::move(m_fd));
}

} // namespace updater_engine
