#include "file_placement.h"

#include "index_path.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace updater_engine {

namespace {

bool IsRealFolder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A writer of a file that did not exist, or null when it cannot be made.
std::unique_ptr<WriteBehind> NewFileWriter(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : std::make_unique<WriteBehind>(fd);
}

// Copies a file into a new file (no digest: backups are copies of published files).
bool CopyToStaged(const std::string& from, const std::string& staged) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const std::unique_ptr<WriteBehind> out = NewFileWriter(staged);
    if (!out) {
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = out->Write(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(in);
    return out->Close() && ok;
}

} // namespace

StagedFile::StagedFile(std::string path, ITvsHasherFactory& hashers)
    : m_path(std::move(path))
    , m_hasher(hashers)
    , m_writer(NewFileWriter(m_path)) {}

StagedFile::~StagedFile() = default;

bool StagedFile::Write(const char* data, std::size_t size) {
    if (!m_writer)
        return false;
    m_hasher.Update(data, size);
    m_size += size;
    return m_writer->Write(data, size);
}

bool StagedFile::Finish() {
    // The writer starts the rest of the file on its way to the disk; SyncStaging waits for all files
    // at once, so that no fetching thread sits idle waiting for the disk.
    const bool ok = m_writer && m_writer->Close();
    m_writer.reset();
    return ok;
}

bool WriteStagedFile(const std::string& path, const std::string& content) {
    const std::unique_ptr<WriteBehind> writer = NewFileWriter(path);
    return writer && writer->Write(content.data(), content.size()) && writer->Close();
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty())
        return false;
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::size_t slash = folder.find_last_of('/', folder.size() > 1 ? folder.size() - 2 : 0);
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    return ::mkdir(folder.c_str(), 0777) == 0 || (errno == EEXIST && IsRealFolder(folder));
}

bool PlaceFile(const std::string& staged, const std::string& root, const std::string& relative) {
    std::string folder = root;
    const std::vector<std::string_view> segments = PathSegments(relative);
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        folder = JoinPath(folder, std::string(segments[i]));
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (!IsRealFolder(folder))
            return false;
    }
    const std::string target = JoinPath(root, relative);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return false;
    return ::rename(staged.c_str(), target.c_str()) == 0;
}

bool SyncStaging(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

bool CopyIntoFolder(const std::string& from, const std::string& folder, const std::string& name) {
    const std::string part = JoinPath(folder, "." + name + ".part");
    ::unlink(part.c_str());
    if (!CopyToStaged(from, part) || !SyncStaging(folder) ||
        ::rename(part.c_str(), JoinPath(folder, name).c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string JoinPath(const std::string& folder, const std::string& relative) {
    if (folder.empty())
        return relative;
    if (folder.back() == '/')
        return folder + relative;
    return folder + "/" + relative;
}

} // namespace updater_engine
