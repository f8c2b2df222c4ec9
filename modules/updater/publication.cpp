#include "publication.h"

#include "file_placement.h"
#include "index_path.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>

namespace updater_engine {

namespace {

// The journal in the staging folder (written as the part file, then renamed), and the commit mark.
constexpr const char* journal_name = "publication";
constexpr const char* journal_part_name = "publication.part";
constexpr const char* commit_mark_name = "publication.committed";
constexpr const char* journal_head = "replivo-publication 1";

// Removes the journal of a publication that is over, first: a staging folder is removed in no set
// order, and a journal left without its commit mark would have the next run undo it.
void Retire(int staging) {
    ::unlinkat(staging, journal_name, 0);
    ::unlinkat(staging, commit_mark_name, 0);
}

// Where the file a placement replaces is kept aside, in the staging folder itself (staged files are
// named by numbers, in it or in a fetching thread's folder: "t2/17" gives "aside-t2-17").
std::string AsideName(const std::string& staged) {
    std::string name = "aside-" + staged;
    for (char& c : name)
        if (c == '/')
            c = '-';
    return name;
}

std::string LastSegment(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes `text` as the file `name` in the folder, whole before it appears under its name (on the disk
// once the file system is synced).
bool WriteWhole(int folder, const std::string& name, const std::string& text) {
    ::unlinkat(folder, journal_part_name, 0);
    if (!WriteNewFile(folder, journal_part_name, text) ||
        ::renameat(folder, journal_part_name, folder, name.c_str()) != 0) {
        ::unlinkat(folder, journal_part_name, 0);
        return false;
    }
    return true;
}

// A file of a leftover staging folder that a run may go by: a regular file of the folder's owner (the
// effective user's, for the temporary folder's: staging.h).
bool OwnersFile(const struct stat& st, uid_t owner) {
    return S_ISREG(st.st_mode) && st.st_uid == owner;
}

// The text of the file `name` when it is OwnersFile; nothing when it is missing, false (nothing read)
// when it is anything else or cannot be read.
bool ReadOwners(int folder, const char* name, uid_t owner, std::string* text) {
    text->clear();
    UniqueFd fd(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.Valid())
        return errno == ENOENT;
    if (::fstat(fd.Get(), &st) != 0 || !OwnersFile(st, owner))
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        text->append(buffer, static_cast<std::size_t>(n));
    }
}

bool Exists(int folder, const std::string& name, struct stat* st) {
    return ::fstatat(folder, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A file kept aside that may go back into the destination: what a placement keeps aside (it refuses to
// replace a link or a folder). Decision: not also required to be the owner's; a destination's earlier
// files may belong to anyone, and only the folder's owner can have put them in the folder.
bool MayGoBack(int staging, const std::string& name, struct stat* st) {
    return Exists(staging, name, st) && !S_ISLNK(st->st_mode) && !S_ISDIR(st->st_mode);
}

Lookup Failed(const std::string& path, int error) {
    Lookup lookup;
    lookup.found = Lookup::Found::failed;
    lookup.at = path;
    lookup.error = error;
    return lookup;
}

} // namespace

Publication::Publication(const DestinationFolder& destination, int staging_fd)
    : m_destination(destination)
    , m_staging(staging_fd) {}

Publication::~Publication() {
    if (m_prepared)
        Retire(m_staging);
}

void Publication::Place(const std::string& staged_name, const std::string& path) {
    Entry entry;
    entry.staged = staged_name;
    entry.path = path;
    m_entries.push_back(std::move(entry));
}

void Publication::RemoveWhenCommitted(const std::string& path) {
    m_removals.push_back(path);
}

int Publication::FolderFd(const std::string& folder, Lookup* lookup, bool make) {
    const auto cached = m_folders.find(folder);
    if (cached != m_folders.end())
        return cached->second.Get();
    UniqueFd fd = m_destination.OpenFolder(folder, lookup, make ? &m_made : nullptr);
    if (!fd.Valid())
        return -1;
    return m_folders.emplace(folder, std::move(fd)).first->second.Get();
}

bool Publication::Prepare(Lookup* failure) {
    // The plan: the folders to make, and which paths hold a file now.
    std::vector<std::string> folders;
    std::set<std::string> seen;
    for (Entry& entry : m_entries) {
        const Lookup::Found found = m_destination.Find(entry.path).found;
        entry.had_file = found == Lookup::Found::file || found == Lookup::Found::other;
        const std::string_view folder = FolderOf(entry.path);
        for (std::size_t end = 0; end != std::string_view::npos && !folder.empty();) {
            end = folder.find('/', end + 1);
            const std::string prefix(folder.substr(0, end));
            if (seen.insert(prefix).second && m_destination.Find(prefix).found == Lookup::Found::missing)
                folders.push_back(prefix);
        }
    }
    std::string journal = std::string(journal_head) + "\n";
    for (const std::string& folder : folders)
        journal += "folder\t" + folder + "\n";
    for (const Entry& entry : m_entries)
        journal += "place\t" + entry.staged + "\t" + (entry.had_file ? "1" : "0") + "\t" + entry.path + "\n";
    for (const std::string& path : m_removals)
        journal += "remove\t" + path + "\n";
    journal += "end\n";
    if (!WriteWhole(m_staging, journal_name, journal)) {
        *failure = Failed(".", errno ? errno : EIO);
        return false;
    }
    m_prepared = true;
    return true;
}

bool Publication::Apply(Lookup* failure, const PublicationReport& report) {
    m_prepared = false;
    m_destination.Forget();
    // Every file to be replaced is kept aside, and the staging folder synced with those names, before
    // the first file is placed: an undo after a power loss finds each of them.
    bool kept = false;
    for (Entry& entry : m_entries) {
        if (!KeepAside(entry, failure)) {
            Undo(report);
            return false;
        }
        kept = kept || entry.kept_aside;
    }
    if (kept)
        SyncFolder(m_staging);
    for (Entry& entry : m_entries)
        if (!PlaceEntry(entry, failure)) {
            Undo(report);
            return false;
        }
    SyncFolders();
    return true;
}

bool Publication::KeepAside(Entry& entry, Lookup* failure) {
    const int parent = FolderFd(std::string(FolderOf(entry.path)), failure, true);
    if (parent < 0)
        return false;
    const std::string name = LastSegment(entry.path);
    struct stat st;
    const bool exists = Exists(parent, name, &st);
    if (!exists && errno != ENOENT) {
        *failure = Failed(entry.path, errno);
        return false;
    }
    if (exists && (S_ISLNK(st.st_mode) || S_ISDIR(st.st_mode))) {
        failure->found = S_ISLNK(st.st_mode) ? Lookup::Found::link : Lookup::Found::folder;
        failure->at = entry.path;
        return false;
    }
    if (exists != entry.had_file) { // changed since the journal was written: it would not undo this
        *failure = Failed(entry.path, exists ? EEXIST : ENOENT);
        return false;
    }
    const std::string aside = AsideName(entry.staged);
    if (exists) {
        if (::linkat(parent, name.c_str(), m_staging, aside.c_str(), 0) == 0) {
            entry.kept_aside = true;
        } else if (errno == EPERM || errno == EMLINK || errno == EOPNOTSUPP || errno == ENOSYS) {
            // A file system without hard links (or a file that may not get one): moved aside instead.
            if (::renameat(parent, name.c_str(), m_staging, aside.c_str()) != 0) {
                *failure = Failed(entry.path, errno);
                return false;
            }
            entry.kept_aside = true;
            entry.moved_aside = true;
        } else {
            *failure = Failed(entry.path, errno);
            return false;
        }
    }
    return true;
}

bool Publication::PlaceEntry(Entry& entry, Lookup* failure) {
    const int parent = FolderFd(std::string(FolderOf(entry.path)), failure, true);
    if (parent < 0)
        return false;
    const std::string name = LastSegment(entry.path);
    if (::renameat(m_staging, entry.staged.c_str(), parent, name.c_str()) != 0) {
        *failure = Failed(entry.path, errno);
        return false;
    }
    entry.placed = true;
    return true;
}

bool Publication::Undo(const PublicationReport& report) {
    m_restored = true;
    const auto tell = [&](const std::string& text, const std::string& path) {
        m_restored = false;
        if (report)
            report(true, text, path);
    };
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        Entry& entry = *it;
        if (!entry.placed && !entry.moved_aside)
            continue; // untouched, or only linked aside: the old file is still in place
        Lookup lookup;
        const int parent = FolderFd(std::string(FolderOf(entry.path)), &lookup, false);
        const std::string name = LastSegment(entry.path);
        const std::string aside = AsideName(entry.staged);
        const bool restored =
            parent >= 0 && (entry.kept_aside ? ::renameat(m_staging, aside.c_str(), parent, name.c_str()) == 0
                                             : ::unlinkat(parent, name.c_str(), 0) == 0);
        if (!restored)
            tell(entry.kept_aside ? "The earlier file cannot be put back"
                                  : "The new file cannot be taken out",
                 entry.path);
        entry.placed = entry.kept_aside = entry.moved_aside = false;
    }
    for (auto it = m_made.rbegin(); it != m_made.rend(); ++it) {
        m_folders.erase(*it);
        Lookup lookup;
        const int parent = FolderFd(std::string(FolderOf(*it)), &lookup, false);
        if (parent >= 0)
            ::unlinkat(parent, LastSegment(*it).c_str(), AT_REMOVEDIR);
    }
    SyncFolders();
    m_made.clear();
    m_folders.clear();
    m_destination.Forget();
    // A journal whose undo is incomplete stays: the next run tries the rest again.
    if (m_restored)
        Retire(m_staging);
    return m_restored;
}

std::size_t Publication::Commit() {
    // An empty file. Before anything is removed, syncing the folder puts its name on the disk: without it
    // a publication killed then would be undone with its removed files gone, so nothing is removed then.
    // Without removals either outcome of a kill is a whole version, and the mark needs no sync.
    m_folders.clear();
    const bool marked =
        UniqueFd(::openat(m_staging, commit_mark_name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
            .Valid() &&
        (m_removals.empty() || ::fsync(m_staging) == 0);
    std::size_t removed = 0;
    for (const std::string& path : marked ? m_removals : std::vector<std::string>())
        removed += m_destination.RemoveFile(path) ? 1 : 0;
    Retire(m_staging);
    return removed;
}

void Publication::SyncFolders() {
    for (const auto& [folder, fd] : m_folders)
        SyncFolder(fd.Get());
    for (const std::string& made : m_made) {
        Lookup lookup;
        const UniqueFd parent = m_destination.OpenFolder(FolderOf(made), &lookup);
        SyncFolder(parent.Get());
    }
}

bool FinishInterruptedPublication(const DestinationFolder& destination, int staging_fd,
                                  const PublicationReport& report) {
    struct stat folder;
    std::string journal;
    const bool readable =
        ::fstat(staging_fd, &folder) == 0 && ReadOwners(staging_fd, journal_name, folder.st_uid, &journal);
    if (readable && journal.empty())
        return true; // no publication had begun
    struct Placed {
        std::string staged;
        bool had_file;
        std::string path;
    };
    std::vector<std::string> folders;
    std::vector<Placed> placed;
    std::vector<std::string> removals;
    bool complete = false;
    std::size_t start = 0;
    for (std::size_t end; !complete && (end = journal.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = journal.substr(start, end - start);
        const std::size_t tab = line.find('\t');
        const std::string kind = line.substr(0, tab);
        const std::string rest = tab == std::string::npos ? std::string() : line.substr(tab + 1);
        if (start == 0) {
            if (line != journal_head)
                break;
        } else if (kind == "folder") {
            folders.push_back(rest);
        } else if (kind == "remove") {
            removals.push_back(rest);
        } else if (kind == "place") {
            const std::size_t a = rest.find('\t');
            const std::size_t b = a == std::string::npos ? a : rest.find('\t', a + 1);
            // A staged name is the staging folder's own ("t2/3"): one that leaves it is no journal of ours.
            if (b == std::string::npos || !IsSafeRelativePath(std::string_view(rest).substr(0, a)))
                break;
            placed.push_back({rest.substr(0, a), rest.substr(a + 1, b - a - 1) == "1", rest.substr(b + 1)});
        } else if (line == "end") {
            complete = true;
        } else {
            break;
        }
    }
    if (!readable || !complete) {
        report(true, "The journal of an interrupted publication cannot be read; its staging folder is kept",
               destination.Path());
        return false;
    }

    struct stat st;
    if (Exists(staging_fd, commit_mark_name, &st) && OwnersFile(st, folder.st_uid)) {
        for (const std::string& path : removals)
            destination.RemoveFile(path);
        Retire(staging_fd);
        report(false, "An interrupted publication was finished", destination.Path());
        return true;
    }
    bool restored = true;
    for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
        Lookup lookup;
        const DestinationFolder::Parent parent = destination.OpenParent(it->path, &lookup);
        const std::string aside = AsideName(it->staged);
        struct stat kept;
        if (!parent.fd.Valid()) {
            // Its folder is not there (nothing was placed), or cannot be reached now.
            if (it->had_file && MayGoBack(staging_fd, aside, &kept)) {
                report(true, "The earlier file cannot be put back", it->path);
                restored = false;
            }
            continue;
        }
        if (it->had_file) {
            // The file kept aside goes back (a hard link to the file still in place changes nothing).
            if (MayGoBack(staging_fd, aside, &kept) &&
                ::renameat(staging_fd, aside.c_str(), parent.fd.Get(), parent.name.c_str()) != 0 &&
                !(Exists(parent.fd.Get(), parent.name, &st) && st.st_ino == kept.st_ino &&
                  st.st_dev == kept.st_dev)) {
                report(true, "The earlier file cannot be put back", it->path);
                restored = false;
            }
        } else if (!Exists(staging_fd, it->staged, &kept) && Exists(parent.fd.Get(), parent.name, &st) &&
                   S_ISREG(st.st_mode)) {
            ::unlinkat(parent.fd.Get(), parent.name.c_str(), 0); // placed where no file was
        }
        SyncFolder(parent.fd.Get());
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
        Lookup lookup;
        const DestinationFolder::Parent parent = destination.OpenParent(*it, &lookup);
        if (parent.fd.Valid())
            ::unlinkat(parent.fd.Get(), parent.name.c_str(), AT_REMOVEDIR); // only an empty real folder
    }
    destination.Forget();
    if (!restored) {
        report(true, "An interrupted publication cannot be undone whole now; its staging folder is kept",
               destination.Path());
        return false;
    }
    Retire(staging_fd);
    report(false, "An interrupted publication was undone", destination.Path());
    return true;
}

} // namespace updater_engine
