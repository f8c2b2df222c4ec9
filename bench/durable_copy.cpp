// durable_copy: the reference of the mirror benchmarks. It copies the files an update index lists
// from a source folder into a destination folder as plainly as a verified durable copy can: each file
// read once, hashed with Streebog-256 (libgcrypt) on the way, written, checked against the index's
// size and digest, and synced (fdatasync), files in parallel; then the folders that received files
// are synced. No signature, no staging, no publication.
//
//   durable_copy [--threads N] SOURCE INDEX-PATH DESTINATION      (8 threads unless given)
//
// The index is read for its "file" elements' path, size and streebog256 attributes only. Exits 1 when
// a file cannot be copied or does not match.
#include <gcrypt.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the index promises for one file. The path is relative and serves both the source and the
// destination; size and digest are the values the copy must match.
struct Entry {
    std::string path;
    std::uint64_t size = 0;
    std::string digest; // lower-case hexadecimal
};

// A file that cannot be opened gives an empty text, which main then reports as an index without
// files.
std::string ReadAll(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// The space in front of the name keeps "size" from matching the end of a longer name such as
// "filesize". A missing attribute gives an empty string.
std::string Attribute(const std::string& element, const char* name) {
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    return element.substr(start, element.find('"', start) - start);
}

std::vector<Entry> ReadIndex(const std::string& text) {
    std::vector<Entry> entries;
    // The space after "file" keeps a tag such as <files> from matching.
    for (std::size_t at = text.find("<file "); at != std::string::npos; at = text.find("<file ", at + 1)) {
        const std::string element = text.substr(at, text.find('>', at) - at);
        // A missing size is read as 0. A missing digest stays empty and can never equal a computed
        // one, so that file fails its check.
        Entry entry{Attribute(element, "path"),
                    std::strtoull(Attribute(element, "size").c_str(), nullptr, 10),
                    Attribute(element, "streebog256")};
        // Hex() writes lower-case digits and the digests are compared as text, so upper-case
        // digits in the index have to be converted.
        for (char& c : entry.digest)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Turns the 32 digest bytes into 64 digits, high half first: 0xA7 gives 10 and 7, written "a7".
std::string Hex(const unsigned char* bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 32; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// write() may take fewer bytes than asked: if 600 of 1000 go through, the next round writes the
// remaining 400. An interrupted call is repeated.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The folders of the destination, made once each (by whichever thread needs one first).
class Folders {
public:
    explicit Folders(std::string root)
        : m_root(std::move(root)) {}
    // Makes the parent folders of a file from the top down: "a/b/c.bin" makes "a", then "a/b". The
    // last part has no slash after it and is left to CopyFile.
    bool Make(const std::string& relative) {
        // The lock is held during mkdir too, so a thread that finds a folder already in the set
        // can count on the call for it having finished.
        std::lock_guard<std::mutex> guard(m_lock);
        for (std::size_t slash = relative.find('/'); slash != std::string::npos;
             slash = relative.find('/', slash + 1)) {
            const std::string folder = relative.substr(0, slash);
            // insert() reports true only for a new name, so mkdir runs once per folder. A folder
            // left from an earlier run is accepted through EEXIST.
            if (m_made.insert(folder).second && ::mkdir((m_root + "/" + folder).c_str(), 0777) != 0 &&
                errno != EEXIST)
                return false;
        }
        return true;
    }
    // Syncs the destination and every folder made.
    void Sync() {
        // The empty name stands for the destination itself. No lock is taken, so the copying
        // threads must have ended before this runs. Syncing a file does not ensure that its name
        // in the folder is on disk, hence the separate sync of folders.
        m_made.insert("");
        for (const std::string& folder : m_made) {
            const int fd = ::open((m_root + "/" + folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                ::fsync(fd);
                ::close(fd);
            }
        }
    }

private:
    std::string m_root;
    std::mutex m_lock;
    std::set<std::string> m_made;
};

bool CopyFile(const std::string& from, const std::string& to, const Entry& entry, char* buffer,
              std::size_t buffer_size, gcry_md_hd_t md) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    // An existing file is emptied and written in place, so a failed copy can leave a partial file
    // behind.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = out >= 0;
    std::uint64_t total = 0;
    // The hash handle is reused for every file of a thread and must be cleared of the previous
    // one.
    gcry_md_reset(md);
    while (ok) {
        const ssize_t n = ::read(in, buffer, buffer_size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Zero is the end of the file, a negative count a read error.
            ok = n == 0;
            break;
        }
        gcry_md_write(md, buffer, static_cast<std::size_t>(n));
        total += static_cast<std::uint64_t>(n);
        ok = WriteAll(out, buffer, static_cast<std::size_t>(n));
    }
    // The checks run from cheap to costly and stop at the first failure, so only a file with
    // matching size and digest is synced. When the destination could not be opened, ok is already
    // false and the invalid descriptor is not used.
    ok = ok && total == entry.size && Hex(gcry_md_read(md, GCRY_MD_STRIBOG256)) == entry.digest &&
         ::fdatasync(out) == 0;
    ::close(in);
    if (out >= 0)
        ok = ::close(out) == 0 && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    unsigned threads = 8;
    int arg = 1;
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
        // atoi gives 0 for text that is not a number, and the lower bound turns that, 0 and
        // negative values into one thread.
        threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
        arg = 3;
    }
    // With the option, the folder arguments start at 3 and argc must be 6; without it they start
    // at 1 and argc must be 4.
    if (argc != arg + 3) {
        std::fprintf(stderr, "usage: durable_copy [--threads N] SOURCE INDEX-PATH DESTINATION\n");
        return 2;
    }
    const std::string source = argv[arg], destination = argv[arg + 2];
    // libgcrypt requires this call before its other functions, and it has to happen before the
    // threads start.
    if (!gcry_check_version(nullptr))
        return 1;
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    const std::vector<Entry> entries = ReadIndex(ReadAll(source + "/" + argv[arg + 1]));
    // Only the last folder of the destination path is made here; its parents must exist.
    if (entries.empty() || (::mkdir(destination.c_str(), 0777) != 0 && errno != EEXIST)) {
        std::fprintf(stderr, "durable_copy: no files listed, or no destination\n");
        return 1;
    }
    Folders folders(destination);
    // The threads share this counter as their work queue: each fetch gives a different index, so
    // no entry is copied twice.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        constexpr std::size_t buffer_size = 1 << 20;
        const std::unique_ptr<char[]> buffer(new char[buffer_size]);
        gcry_md_hd_t md;
        if (gcry_md_open(&md, GCRY_MD_STRIBOG256, 0) != 0) {
            failed = true;
            return;
        }
        // The flag is tested before an index is taken. After a failure no thread starts another
        // file, but copies already under way run to their end.
        for (std::size_t i; !failed && (i = next++) < entries.size();) {
            const Entry& entry = entries[i];
            if (!folders.Make(entry.path) ||
                !CopyFile(source + "/" + entry.path, destination + "/" + entry.path, entry, buffer.get(),
                          buffer_size, md)) {
                std::fprintf(stderr, "durable_copy: cannot copy '%s'\n", entry.path.c_str());
                failed = true;
            }
        }
        gcry_md_close(md);
    };
    std::vector<std::thread> pool;
    // No more threads than files are started: 3 files with 8 threads allowed use 3.
    for (unsigned t = 0; t < std::min<std::size_t>(threads, entries.size()); ++t)
        pool.emplace_back(work);
    for (std::thread& thread : pool)
        thread.join();
    // Runs after all joins, and after a failure as well.
    folders.Sync();
    return failed ? 1 : 0;
}
