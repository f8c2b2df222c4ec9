// Writing staged files and putting them into place: a staged file is written and digested on the
// way; before anything is placed the staging folder's file system is synced; placing renames it to its path
// below a destination, making the folders on the way (a symbolic link or a file in their place is refused).
#pragma once

#include "content_check.h"
#include "update_source.h"
#include "write_behind.h"

#include <cstdint>
#include <memory>
#include <string>

namespace updater_engine {

// A new staged file that receives bytes and digests them as they arrive; they are written behind.
class StagedFile final : public ByteSink {
public:
    StagedFile(std::string path, ITvsHasherFactory& hashers);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    bool IsOpen() const { return m_writer != nullptr; }
    bool Write(const char* data, std::size_t size) override;
    // Starts writing the rest back and closes; false when a write failed. The bytes are on the disk
    // after SyncStaging.
    bool Finish();

    std::uint64_t Size() const { return m_size; }
    std::optional<Digest> FinalDigest() { return m_hasher.Finish(); }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    ContentHasher m_hasher;                // before the writer: no file is made when no hasher can be had
    std::unique_ptr<WriteBehind> m_writer; // null once finished, or when the file did not open
    std::uint64_t m_size = 0;
};

// Writes a whole buffer as a staged file; false on failure.
bool WriteStagedFile(const std::string& path, const std::string& content);

// Renames the staged file to `root`/`relative`, making missing folders on the way; false when a
// folder cannot be made or is not a real folder, or the rename fails.
bool PlaceFile(const std::string& staged, const std::string& root, const std::string& relative);

// Waits until every staged file of the folder's file system is on the disk (syncfs); false when
// that fails.
bool SyncStaging(const std::string& folder);

// Copies a file to `folder`/`name` through a hidden part file in that folder, synced before it is
// renamed; false (and no part file left) on failure.
bool CopyIntoFolder(const std::string& from, const std::string& folder, const std::string& name);

// Makes the folder and its missing parents (mode by umask); false when it cannot be had.
bool MakeFolders(const std::string& folder);

// Flushes a folder's entries (after renames into it).
void SyncFolder(const std::string& folder);

// Joins a folder and a relative path with one "/".
std::string JoinPath(const std::string& folder, const std::string& relative);

} // namespace updater_engine
