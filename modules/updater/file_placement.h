// Writing staged files: a staged file is written into the staging folder and digested on the way, and
// is on the disk once it is finished (its writer syncs it); before anything is placed the staging
// folder itself is synced, so that the files' names are too. Placing them is a publication's
// (publication.h).
#pragma once

#include "content_check.h"
#include "update_source.h"
#include "write_behind.h"

#include <cstdint>
#include <memory>
#include <string>

namespace updater_engine {

class DestinationFolder;

// A new staged file that receives bytes and digests them as they arrive; they are written behind.
class StagedFile final : public ByteSink {
public:
    // The new file `name` in the folder `folder_fd`, of about `expected` bytes, digested by `hasher`
    // (from its start: the fetching thread's hasher, used by one file at a time).
    StagedFile(int folder_fd, const std::string& name, std::uint64_t expected, ContentHasher& hasher);
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    ~StagedFile();

    bool IsOpen() const { return m_writer != nullptr; }
    bool Write(const char* data, std::size_t size) override;
    // Writes the rest and closes once the file's data is on the disk; false when a write failed.
    bool Finish();

    std::uint64_t Size() const { return m_size; }
    std::optional<Digest> FinalDigest() { return m_hasher.Finish(); }

private:
    ContentHasher& m_hasher;
    std::unique_ptr<WriteBehind> m_writer; // null once finished, or when the file did not open
    std::uint64_t m_size = 0;
};

// A writer of the new file `name` in the folder (never through a link: an existing name fails), of
// about `expected` bytes; null when it cannot be made. The file is on the disk once the writer is
// closed (its name once the folder is synced).
std::unique_ptr<WriteBehind> NewFile(int folder_fd, const std::string& name,
                                     std::size_t expected = std::size_t(-1));

// Writes a whole buffer as the new file `name` in the folder, on the disk when it returns (its name
// once the folder is synced); false on failure.
bool WriteNewFile(int folder_fd, const std::string& name, const std::string& content);

// Syncs the staging folder: the names of the staged files (each on the disk once finished) and of the
// journal; false when that fails. Nothing else of the file system is waited for.
bool SyncStaging(int folder_fd);

// Copies the open file into `folder` as `name` through a hidden part file there, synced before it is
// renamed; false (and no part file left) on failure.
bool CopyIntoFolder(int from_fd, const DestinationFolder& folder, const std::string& name);

// Makes the folder and its missing parents (mode by umask); false when it cannot be had. For the
// folders of the settings (a destination, the temporary and backup folders), not for what is below
// them.
bool MakeFolders(const std::string& folder);

} // namespace updater_engine
