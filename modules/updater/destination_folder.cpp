/*
 * Reaches files and folders below one open folder by walking a relative path one name at a time,
 * so that neither a link nor ".." leads outside. OpenFolder does the walk and can create what is
 * missing. OpenParent gives the caller a descriptor of its own, while LookupParent lends one from
 * the m_kept cache to Find and OpenFile. Outcomes travel in a Lookup: what was found, at which
 * path, and the system error. The cache changes inside const methods, so calls from several
 * threads need a lock outside.
 */
#include "destination_folder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace updater_engine {

namespace {

// O_NOFOLLOW guards only the last name of a path, which is enough because each openat in the walk
// gets a single name.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A name that stays in its folder: not empty, "." or "..". (A safe path has only such names; this
// keeps a walk from leaving the folder whatever path it is given.)
bool StaysIn(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

Lookup Refused(std::string at) {
    Lookup lookup;
    lookup.found = Lookup::Found::failed;
    lookup.at = std::move(at);
    lookup.error = EINVAL;
    return lookup;
}

// Why `name` in `dir` could not be opened as a folder (`error` from openat); `at` names it.
Lookup Classify(int dir, const std::string& name, std::string at, int error) {
    Lookup lookup;
    lookup.at = std::move(at);
    if (error == ENOENT) {
        lookup.found = Lookup::Found::missing;
        return lookup;
    }
    // The error from openat does not tell a link from a plain file reliably, so the entry itself
    // is examined, without following it.
    struct stat st;
    const bool looked = ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (looked && S_ISLNK(st.st_mode))
        lookup.found = Lookup::Found::link;
    else if (looked && !S_ISDIR(st.st_mode))
        lookup.found = Lookup::Found::not_folder;
    else {
        // A folder that exists but does not open, for example for lack of permission, or an entry
        // that could not be examined. The error kept is the one from openat.
        lookup.found = Lookup::Found::failed;
        lookup.error = error;
    }
    return lookup;
}

} // namespace

// Each text breaks off where a path belongs, so the caller is expected to put `at` behind it.
std::string Lookup::Reason() const {
    switch (found) {
    case Found::link:
        return "A symbolic link stands where the mirror has a folder or file; it is not followed:";
    case Found::not_folder:
        return "Something other than a folder stands where the mirror has a folder:";
    case Found::failed:
        return std::string("The destination cannot be opened or changed (") + std::strerror(error) + ") at";
    case Found::folder:
        return "A folder stands where the mirror has a file:";
    default:
        return "The destination holds something unexpected at";
    }
}

std::optional<DestinationFolder> DestinationFolder::Open(const std::string& path, int* error) {
    // No O_NOFOLLOW here: the top folder may itself be reached through a link, and the strict rule
    // starts below it.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.Valid()) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return DestinationFolder(path, std::move(fd));
}

// Does not wait: false means another holder or an error. The lock belongs to the open file, so
// duplicates of m_fd share it and it lasts until the last of them is closed or it is released.
bool DestinationFolder::TryLock() {
    return ::flock(m_fd.Get(), LOCK_EX | LOCK_NB) == 0;
}

UniqueFd DestinationFolder::OpenFolder(std::string_view relative, Lookup* lookup,
                                       std::vector<std::string>* made) const {
    *lookup = Lookup();
    lookup->found = Lookup::Found::folder;
    lookup->at = std::string(relative);
    // A duplicate, so the walk can replace and close `current` while m_fd stays open. An empty
    // path returns this duplicate.
    UniqueFd current(::fcntl(m_fd.Get(), F_DUPFD_CLOEXEC, 0));
    if (!current.Valid()) {
        lookup->found = Lookup::Found::failed;
        lookup->error = errno;
        return {};
    }
    // For "a/b" the names are [0,1) and [2,3), and start 4 ends the loop. "a/" gives just "a",
    // while "a//b" meets an empty name and is refused.
    for (std::size_t start = 0; start < relative.size();) {
        const std::size_t slash = relative.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? relative.size() : slash;
        const std::string name(relative.substr(start, end - start));
        if (!StaysIn(name)) {
            *lookup = Refused(std::string(relative.substr(0, end)));
            return {};
        }
        int fd = ::openat(current.Get(), name.c_str(), folder_flags);
        // Folders are created only when the caller passes a list. It receives just those this call
        // made, outermost first, even if a later step fails.
        if (fd < 0 && errno == ENOENT && made) {
            if (::mkdirat(current.Get(), name.c_str(), 0777) == 0)
                made->emplace_back(relative.substr(0, end));
            else if (errno != EEXIST) {
                lookup->found = Lookup::Found::failed;
                lookup->error = errno;
                lookup->at = std::string(relative.substr(0, end));
                return {};
            }
            // Also reached when someone else created the entry in between (EEXIST). The same flags
            // apply, so a link put there is still not followed.
            fd = ::openat(current.Get(), name.c_str(), folder_flags);
        }
        // For a missing folder `at` is the whole requested path, as everything below is missing
        // too; for other failures it is the part walked so far.
        if (fd < 0) {
            *lookup = Classify(current.Get(), name,
                               std::string(errno == ENOENT ? relative : relative.substr(0, end)), errno);
            return {};
        }
        current = UniqueFd(fd);
        start = end + 1;
    }
    return current;
}

DestinationFolder::Parent DestinationFolder::OpenParent(std::string_view relative, Lookup* lookup,
                                                        std::vector<std::string>* made) const {
    const std::string_view folder = FolderOf(relative);
    Parent parent;
    // For "a/b/c.txt" the folder "a/b" has 3 characters and the name starts at 4, past the slash;
    // without a folder it starts at 0.
    parent.name = std::string(relative.substr(folder.empty() ? 0 : folder.size() + 1));
    if (!StaysIn(parent.name)) {
        *lookup = Refused(std::string(relative));
        return parent;
    }
    parent.fd = OpenFolder(folder, lookup, made);
    // OpenFolder knows only the folder part, so the full path is put back for the report.
    if (!parent.fd.Valid() && lookup->found == Lookup::Found::missing)
        lookup->at = std::string(relative);
    return parent;
}

// The descriptor stays owned by m_kept: the caller must not close it, and must not keep it past
// the next call, which may empty the cache.
int DestinationFolder::LookupParent(std::string_view relative, std::string* name, Lookup* lookup) const {
    const std::string_view folder = FolderOf(relative);
    *name = std::string(relative.substr(folder.empty() ? 0 : folder.size() + 1));
    if (!StaysIn(*name)) {
        *lookup = Refused(std::string(relative));
        return -1;
    }
    const std::string key(folder);
    const auto kept = m_kept.find(key);
    if (kept != m_kept.end())
        return kept->second.Get();
    UniqueFd fd = OpenFolder(folder, lookup);
    if (!fd.Valid()) {
        if (lookup->found == Lookup::Found::missing)
            lookup->at = std::string(relative);
        return -1;
    }
    // Limits the descriptors held open to 64. Clearing comes before the insert, so the one
    // returned below stays open.
    if (m_kept.size() >= 64)
        m_kept.clear();
    return m_kept.emplace(key, std::move(fd)).first->second.Get();
}

Lookup DestinationFolder::Find(std::string_view relative, struct stat* st) const {
    Lookup lookup;
    std::string name;
    const int parent = LookupParent(relative, &name, &lookup);
    // LookupParent has already filled in the reason.
    if (parent < 0)
        return lookup;
    lookup.at = std::string(relative);
    struct stat own;
    struct stat* status = st ? st : &own;
    // Without following, so a link is reported as a link and not as its target.
    if (::fstatat(parent, name.c_str(), status, AT_SYMLINK_NOFOLLOW) != 0) {
        lookup.found = errno == ENOENT ? Lookup::Found::missing : Lookup::Found::failed;
        lookup.error = errno;
    } else if (S_ISLNK(status->st_mode)) {
        lookup.found = Lookup::Found::link;
    } else if (S_ISREG(status->st_mode)) {
        lookup.found = Lookup::Found::file;
    } else if (S_ISDIR(status->st_mode)) {
        lookup.found = Lookup::Found::folder;
    } else {
        lookup.found = Lookup::Found::other;
    }
    return lookup;
}

UniqueFd DestinationFolder::OpenFile(std::string_view relative, Lookup* lookup) const {
    std::string name;
    const int parent = LookupParent(relative, &name, lookup);
    if (parent < 0)
        return {};
    lookup->at = std::string(relative);
    // Non-blocking, so that a fifo in a file's place cannot hold the open; a regular file ignores it.
    UniqueFd fd(::openat(parent, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        // Saved at once, because the fstatat below can overwrite errno.
        const int error = errno;
        struct stat st;
        if (error == ENOENT)
            lookup->found = Lookup::Found::missing;
        else if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
            lookup->found = Lookup::Found::link;
        else
            lookup->found = Lookup::Found::failed;
        lookup->error = error;
        return {};
    }
    struct stat st;
    // Asks the open descriptor and not the name, so the type is that of the very object later
    // read, even if the name has been replaced.
    if (::fstat(fd.Get(), &st) != 0) {
        lookup->found = Lookup::Found::failed;
        lookup->error = errno;
        return {};
    }
    // A folder opens read-only without an error, so it has to be turned down here.
    if (!S_ISREG(st.st_mode)) {
        lookup->found = S_ISDIR(st.st_mode) ? Lookup::Found::folder : Lookup::Found::other;
        return {};
    }
    lookup->found = Lookup::Found::file;
    return fd;
}

// Walks afresh through OpenParent instead of the cache, and passes no list, so nothing is created
// on the way. False covers a missing file, a failed step and anything that is not a regular file;
// a link in its place is left alone.
bool DestinationFolder::RemoveFile(std::string_view relative) const {
    Lookup lookup;
    const Parent parent = OpenParent(relative, &lookup);
    struct stat st;
    return parent.fd.Valid() &&
           ::fstatat(parent.fd.Get(), parent.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(st.st_mode) && ::unlinkat(parent.fd.Get(), parent.name.c_str(), 0) == 0;
}

// "a/b/c" gives "a/b" and "c" gives an empty view. The result points into the argument and lives
// no longer than its characters.
std::string_view FolderOf(std::string_view relative) {
    const std::size_t slash = relative.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
}

// Flushes the folder's own entries, so that a file created or renamed in it survives a power loss.
// A negative descriptor is skipped, and a failed flush is not reported.
void SyncFolder(int folder_fd) {
    if (folder_fd >= 0)
        ::fsync(folder_fd);
}

} // namespace updater_engine
