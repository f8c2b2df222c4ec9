// hash_tree: prints "<streebog256>  <path>" for every regular file below a folder (sorted by path),
// reading each file once, files in parallel.
//
//   hash_tree [--threads N] FOLDER
#include <gcrypt.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Walks depth first and appends paths relative to the starting folder: file "c" in subfolder "b"
// is stored as "b/c". A folder that cannot be opened adds nothing.
void Collect(const std::string& folder, const std::string& relative, std::vector<std::string>* files) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Following these two entries would recurse into the same folder or climb out of it.
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat does not follow symbolic links, so a link is neither a folder nor a regular file
        // here and is skipped, which also rules out link cycles.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        if (S_ISDIR(st.st_mode))
            Collect(path, rel, files);
        else if (S_ISREG(st.st_mode))
            files->push_back(rel);
    }
    ::closedir(dir);
}

// The buffer must not be empty, since a zero-length read looks like the end of the file. The
// digest needs room for 32 bytes and counts only when the result is true.
bool HashFile(const std::string& path, std::vector<char>& buffer, unsigned char* digest) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    gcry_md_hd_t md;
    if (gcry_md_open(&md, GCRY_MD_STRIBOG256, 0) != 0) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file and a success, even for an empty file; a negative count is a
        // read error.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        gcry_md_write(md, buffer.data(), static_cast<std::size_t>(n));
    }
    // The digest lies inside the handle, so it is copied out before the handle is closed.
    std::memcpy(digest, gcry_md_read(md, GCRY_MD_STRIBOG256), 32);
    gcry_md_close(md);
    ::close(fd);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // hardware_concurrency may return 0, which becomes 1 thread; 16 cores give 8.
    unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    int arg = 1;
    if (argc > 3 && std::strcmp(argv[1], "--threads") == 0) {
        // Text that is not a number parses as 0 and is raised to 1.
        threads = static_cast<unsigned>(std::max(1, std::atoi(argv[2])));
        arg = 3;
    }
    if (argc != arg + 1) {
        std::fprintf(stderr, "usage: hash_tree [--threads N] FOLDER\n");
        return 2;
    }
    // The library is initialised here, before any worker thread starts using it.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);

    const std::string root = argv[arg];
    std::vector<std::string> files;
    Collect(root, "", &files);
    std::sort(files.begin(), files.end());
    // One slot per file, sized up front: threads write different elements without a lock, and the
    // output keeps the sorted order.
    std::vector<std::string> lines(files.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        std::vector<char> buffer(1 << 20);
        // The atomic increment hands each index to one thread only. With 3 files and 2 threads the
        // counter ends at 5.
        for (std::size_t i = next++; i < files.size(); i = next++) {
            unsigned char digest[32];
            if (!HashFile(root + "/" + files[i], buffer, digest)) {
                // The slot stays empty, so the file is not printed, the others still are, and the
                // exit code becomes 1.
                failed = true;
                continue;
            }
            static const char hex[] = "0123456789abcdef";
            std::string line;
            for (const unsigned char b : digest) {
                line.push_back(hex[b >> 4]);
                line.push_back(hex[b & 0xF]);
            }
            lines[i] = line + "  " + files[i];
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(work);
    // All workers must finish before the lines are read.
    for (std::thread& t : pool)
        t.join();
    for (const std::string& line : lines)
        if (!line.empty())
            std::printf("%s\n", line.c_str());
    return failed ? 1 : 0;
}
