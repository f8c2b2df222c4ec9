// A folder the engine writes into (a destination, the temporary and backup folders), held by a
// descriptor. Everything below it is reached from that descriptor one segment at a time, each folder
// opened with O_NOFOLLOW | O_DIRECTORY and the last segment looked at with AT_SYMLINK_NOFOLLOW, so that
// no symbolic link anywhere below the folder is ever followed and nothing outside it is read, written
// or removed. The folder's own path is the administrator's setting: links in it are followed once, when
// it is opened.
//
// Paths below the folder are safe relative paths (index_path.h): segments separated by "/".
#pragma once

#include "unique_fd.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace updater_engine {

// What a walk to a path found; for link, not_folder and failed, `at` is the segment where it
// stopped (relative to the folder), else the path itself.
struct Lookup {
    enum class Found {
        missing,    // the path, or a folder on the way, does not exist
        file,       // a regular file
        folder,     // a real folder
        link,       // a symbolic link at `at`
        not_folder, // something other than a folder at `at`, where a folder belongs
        other,      // something other than a regular file or folder at the path
        failed,     // `at` cannot be opened or made (`error` says why)
    };
    Found found = Found::missing;
    std::string at;
    int error = 0;

    // Whether the walk met something that must not be touched (a link, a file on the way, a failure).
    bool Blocked() const {
        return found == Found::link || found == Found::not_folder || found == Found::failed;
    }
    // The report's text for a blocked walk (the parameter is `at`).
    std::string Reason() const;
};

class DestinationFolder {
public:
    // The existing folder at `path`; nothing (with `*error` the errno) when it cannot be opened.
    static std::optional<DestinationFolder> Open(const std::string& path, int* error = nullptr);

    DestinationFolder(DestinationFolder&&) = default;
    DestinationFolder& operator=(DestinationFolder&&) = default;

    const std::string& Path() const { return m_path; }
    int Fd() const { return m_fd.Get(); }

    // Takes an exclusive flock on the folder, held until the folder is closed (also when the process
    // dies); false when another holder has it.
    bool TryLock();

    // The folder at `relative` ("" for this folder itself), opened without following links. With `made`
    // given, missing folders are made (mode by umask) and their relative paths appended, parents first.
    // Invalid, with `*lookup` saying why, when it cannot be had.
    UniqueFd OpenFolder(std::string_view relative, Lookup* lookup,
                        std::vector<std::string>* made = nullptr) const;

    // The folder of a path's last segment, opened as OpenFolder does, and that segment.
    struct Parent {
        UniqueFd fd;
        std::string name;
    };
    Parent OpenParent(std::string_view relative, Lookup* lookup,
                      std::vector<std::string>* made = nullptr) const;

    // What is at the path; `*st` receives its status when it exists.
    Lookup Find(std::string_view relative, struct stat* st = nullptr) const;

    // A regular file at the path opened for reading (never a link); invalid with `*lookup` otherwise.
    UniqueFd OpenFile(std::string_view relative, Lookup* lookup) const;

    // Find and OpenFile keep the folders they walked to (up to 64, the latest) for the next calls in
    // the same folders (an index lists a few folders' files, often in turn): one thread at a time.
    // What makes or removes folders below has them forget those.
    void Forget() const { m_kept.clear(); }

    // Removes the regular file at the path (a link or anything else is left); true when it was removed.
    bool RemoveFile(std::string_view relative) const;

private:
    DestinationFolder(std::string path, UniqueFd fd)
        : m_path(std::move(path))
        , m_fd(std::move(fd)) {}

    // The folder of a path for Find and OpenFile, from the kept one when it is the same.
    int LookupParent(std::string_view relative, std::string* name, Lookup* lookup) const;

    std::string m_path;
    UniqueFd m_fd;
    mutable std::unordered_map<std::string, UniqueFd> m_kept;
};

// The last segment's folder part of a relative path ("" for a name without a folder).
std::string_view FolderOf(std::string_view relative);

// Writes a folder's entries to the disk (after renames into or out of it).
void SyncFolder(int folder_fd);

} // namespace updater_engine
