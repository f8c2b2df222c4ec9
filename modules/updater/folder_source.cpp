/*
 * Serves index and file requests from a local folder by joining the folder and the relative path
 * and reading the result in chunks. Both fetches go through ReadFile, which opens, checks, limits
 * and reports alike; they differ only in where a chunk goes, into a string or into the caller's
 * sink. Errors come back as a status with a text that names the relative path, not the full one.
 */
#include "folder_source.h"

#include "read_buffer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace updater_engine {

namespace {

// Owns the descriptor, so that each early return of ReadFile closes it; a negative one from a
// failed open is left alone.
class FileHandle {
public:
    explicit FileHandle(int fd)
        : m_fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

FetchResult Failure(FetchStatus status, const std::string& what, const std::string& path) {
    return {status, what + " '" + path + "'"};
}

// Reads the file in chunks into `consume`, refusing more than `limit` bytes.
template <class Consume>
FetchResult ReadFile(const std::string& full, const std::string& path, std::uint64_t limit,
                     const std::atomic<bool>* cancel, Consume consume) {
    // Non-blocking, so that a fifo in the source cannot hold the run in its open; a regular file
    // ignores the flag.
    FileHandle file(::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.get() < 0) {
        // ENOTDIR means that a file stands where the path needs a folder, so the file asked for
        // cannot exist either.
        if (errno == ENOENT || errno == ENOTDIR)
            return Failure(FetchStatus::not_found, "The source has no file", path);
        return Failure(FetchStatus::unavailable, std::string("Cannot read (") + std::strerror(errno) + ")",
                       path);
    }
    struct stat st;
    // The check is made on the open descriptor, so what is checked is what is read, even if the
    // path is replaced meanwhile.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Failure(FetchStatus::unavailable, "Not a regular file in the source:", path);
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    const ReadBuffer buffer = ThreadReadBuffer();
    std::uint64_t total = 0;
    for (;;) {
        // Looked at before each chunk, so a cancelled run stops within one read and write.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return {FetchStatus::cancelled, {}};
        const ssize_t n = ::read(file.get(), buffer.data, buffer.size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Failure(FetchStatus::unavailable,
                           std::string("Cannot read (") + std::strerror(errno) + ")", path);
        if (n == 0)
            return {};
        total += static_cast<std::uint64_t>(n);
        // Tested before the chunk is handed on, so the consumer never receives more than `limit`
        // bytes. With a limit of 10, a file of exactly 10 passes, while one of 11 is refused with
        // its last chunk unwritten.
        if (total > limit)
            return Failure(FetchStatus::too_large, "More bytes than the index lists in", path);
        if (!consume(buffer.data, static_cast<std::size_t>(n)))
            return Failure(FetchStatus::sink_failed, "Cannot write the copy of", path);
    }
}

} // namespace

FolderSource::FolderSource(std::string folder, const std::atomic<bool>* cancel)
    : m_folder(std::move(folder))
    , m_cancel(cancel) {
    // The slash lets paths be appended directly. An empty folder stays empty, as a slash would
    // turn it into the root.
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder.push_back('/');
}

FetchResult FolderSource::FetchIndex(const std::string& path, std::size_t limit, std::string* content) {
    content->clear();
    struct stat st;
    // Asked first so that an unreachable source, such as an unmounted share, is reported as
    // unavailable and not as a source without an index.
    if (::stat(m_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {FetchStatus::unavailable, "The source folder cannot be reached"};
    // This size only serves the reservation; ReadFile still enforces the limit if the file grows
    // or is replaced afterwards.
    if (::stat((m_folder + path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= limit)
        content->reserve(static_cast<std::size_t>(st.st_size)); // read whole without growing
    return ReadFile(m_folder + path, path, limit, m_cancel, [&](const char* data, std::size_t size) {
        content->append(data, size);
        return true;
    });
}

// `size` is an upper bound: a shorter file is not reported here, so the caller has to compare what
// the sink received.
FetchResult FolderSource::FetchFile(const std::string& path, std::uint64_t size, ByteSink& sink) {
    return ReadFile(m_folder + path, path, size, m_cancel,
                    [&](const char* data, std::size_t n) { return sink.Write(data, n); });
}

} // namespace updater_engine
