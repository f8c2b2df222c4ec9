/*
 * Creates files that must not exist yet and writes them through a WriteBehind, either from memory,
 * from an open descriptor or piece by piece through StagedFile, which digests the bytes on the
 * way. NewFile is the one place where a file is created, so its refusal of existing names holds
 * for every writer here. A write counts as successful only once Close has also reported success.
 * Replacing a published name goes through a part file and a rename.
 */
#include "file_placement.h"

#include "destination_folder.h"
#include "read_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater_engine {

namespace {

// Copies an open file into a new file (no digest: backups are copies of published files).
bool CopyToNew(int in, int folder_fd, const std::string& name) {
    const std::unique_ptr<WriteBehind> out = NewFile(folder_fd, name);
    if (!out)
        return false;
    const ReadBuffer buffer = ThreadReadBuffer();
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data, buffer.size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A read of 0 is the end of the file and a success; a negative one is an error.
            ok = n == 0;
            break;
        }
        ok = out->Write(buffer.data, static_cast<std::size_t>(n));
    }
    // Close stands first so that it also runs after a failed read or write.
    return out->Close() && ok;
}

// Uses lstat, so a link that points to a folder does not count as one.
bool IsRealFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::unique_ptr<WriteBehind> NewFile(int folder_fd, const std::string& name, std::size_t expected) {
    // O_EXCL makes an existing name fail, even a dangling link, so nothing is ever truncated or
    // written through.
    const int fd =
        ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : std::make_unique<WriteBehind>(fd, expected);
}

StagedFile::StagedFile(int folder_fd, const std::string& name, std::uint64_t expected, ContentHasher& hasher)
    : m_hasher(hasher)
    , m_writer(
          NewFile(folder_fd, name, static_cast<std::size_t>(std::min<std::uint64_t>(expected, SIZE_MAX)))) {}

StagedFile::~StagedFile() = default;

bool StagedFile::Write(const char* data, std::size_t size) {
    if (!m_writer)
        return false;
    // Digest and size take the bytes before the write, so they describe a stored file only if
    // Write and Finish succeeded.
    m_hasher.Update(data, size);
    m_size += size;
    return m_writer->Write(data, size);
}

bool StagedFile::Finish() {
    const bool ok = m_writer && m_writer->Close();
    // Dropping the writer makes IsOpen false, and any later Write or Finish fail.
    m_writer.reset();
    return ok;
}

bool WriteNewFile(int folder_fd, const std::string& name, const std::string& content) {
    const std::unique_ptr<WriteBehind> writer = NewFile(folder_fd, name, content.size());
    return writer && writer->Write(content.data(), content.size()) && writer->Close();
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty())
        return false;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    // The search starts before a trailing slash: for "/a/b/" (5 characters) it starts at index 3,
    // finds the slash at 2 and makes "/a" first. A slash at 0 is the root, which needs no making.
    const std::size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST means that someone else made the name since the stat; it is accepted only if it is a
    // real folder.
    return ::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && IsRealFolder(folder));
}

bool SyncStaging(int folder_fd) {
    return ::fsync(folder_fd) == 0;
}

bool CopyIntoFolder(int from_fd, const DestinationFolder& folder, const std::string& name) {
    // A part file left by an interrupted copy is removed first, because NewFile would refuse its
    // name.
    const std::string part = "." + name + ".part";
    ::unlinkat(folder.Fd(), part.c_str(), 0);
    if (!CopyToNew(from_fd, folder.Fd(), part) || // synced by its writer
        ::renameat(folder.Fd(), part.c_str(), folder.Fd(), name.c_str()) != 0) {
        ::unlinkat(folder.Fd(), part.c_str(), 0);
        return false;
    }
    // The rename itself reaches the disk only with the folder's entries.
    SyncFolder(folder.Fd());
    return true;
}

} // namespace updater_engine
