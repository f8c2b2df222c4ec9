/*
 * Builds a reproducible update source: numbered files of pseudo-random bytes and an XML index that
 * lists their sizes and digests. Plan settles names and sizes, and Write takes that list, has
 * several threads generate, store and hash the files, and then turns the gathered lines into the
 * index. The position of a file in the list is what ties the stages together, since it selects the
 * bytes, the index line and the order in the index. Signing comes last because the signature
 * covers the finished index text.
 */
#include "sample_source.h"

#include "update_pki.h"

#include <gcrypt.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace sample_source {

namespace {

// Scrambles 64 bits with steps that can each be undone, so different inputs give different
// outputs. Zero maps to zero, which is why Content adds a constant before each call in its loop.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// Worker threads reach this through Streebog256Hex, so call_once makes the others wait until the
// first has finished. A process that has already set up libgcrypt keeps its own settings.
void InitializeGcrypt() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            // libgcrypt wants the version check before other setup, and the finished mark last.
            // Secure memory is turned off because only file digests are computed here.
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

std::string Hex(const unsigned char* bytes, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < n; ++i) {
        text.push_back(digits[bytes[i] >> 4]);
        text.push_back(digits[bytes[i] & 0xF]);
    }
    return text;
}

// Creates each folder above the last slash: "a/b/c.bin" makes "a" and then "a/b". The search
// starts at 1 to step over the slash of an absolute path. Results of mkdir are ignored, since the
// folder often exists or another thread has just made it, and a real failure shows when the file
// cannot be opened.
bool MakeParents(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    return true;
}

// Meant for values inside double quotes, so '>' and the single quote can stay as they are.
std::string Escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out +=
                    "&#" + std::to_string(static_cast<int>(c)) + ";"; // kept through attribute normalisation
            else
                out.push_back(c);
        }
    }
    return out;
}

} // namespace

std::vector<FileSpec> Plan(const std::vector<std::string>& components, std::size_t count,
                           std::uint64_t min_size, std::uint64_t max_size, std::uint64_t seed) {
    std::vector<FileSpec> files;
    if (components.empty())
        return files;
    // Both ends of the range count: 10 to 20 gives a span of 11 and offsets 0 to 10. Equal ends
    // give a span of 1, so the remainder below is 0 and each file has exactly min_size bytes.
    const std::uint64_t span = max_size > min_size ? max_size - min_size + 1 : 1;
    for (std::size_t i = 0; i < count; ++i) {
        FileSpec file;
        file.component = components[i % components.size()];
        // The number runs on across components, so with A and B the files are A/0, B/1, A/2 and so
        // on.
        file.path = "bases/" + file.component + "/" + std::to_string(i) + ".bin";
        file.size = min_size + Mix(seed * 7919 + i) % span;
        files.push_back(file);
    }
    return files;
}

std::string Content(std::uint64_t seed, std::size_t n, std::uint64_t size) {
    std::string bytes(size, '\0');
    // The start state depends only on the seed and the file number, so threads can make files in
    // any order with the same result. Using n + 1 keeps the multiplied term from vanishing for
    // file 0.
    std::uint64_t state = Mix(seed ^ (0x9e3779b97f4a7c15ULL * (n + 1)));
    for (std::uint64_t i = 0; i < size; i += 8) {
        state = Mix(state + 0x9e3779b97f4a7c15ULL);
        // Shifting takes the low byte first on any machine, so the bytes do not depend on its byte
        // order. The second bound cuts the last round short: a size of 10 takes 8 bytes and then
        // 2.
        for (std::uint64_t k = 0; k < 8 && i + k < size; ++k)
            bytes[i + k] = static_cast<char>(state >> (8 * k));
    }
    return bytes;
}

std::string Streebog256Hex(const std::string& bytes) {
    InitializeGcrypt();
    unsigned char digest[32];
    gcry_md_hash_buffer(GCRY_MD_STRIBOG256, digest, bytes.data(), bytes.size());
    return Hex(digest, sizeof digest);
}

std::string PublishedNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Paths, components and the time are escaped, but the digest is inserted as given, so callers must
// pass plain hexadecimal digits.
std::string IndexText(const std::vector<IndexLine>& lines, const std::string& published) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<index format=\"1\" published=\"" +
                       Escaped(published.empty() ? PublishedNow() : published) + "\">\n";
    for (const IndexLine& line : lines)
        text += "  <file path=\"" + Escaped(line.path) + "\" component=\"" + Escaped(line.component) +
                "\" size=\"" + std::to_string(line.size) + "\" streebog256=\"" + line.streebog256 + "\"/>\n";
    return text + "</index>\n";
}

// Exceptions from the signing code pass through here, and Write turns them into its error text.
std::string Signed(const Signing& signing, const std::string& text) {
    if (signing.pki_folder.empty())
        return text;
    const tvs_fixture::Bytes signed_bytes =
        tvs_fixture::SignedByUpdatePki(signing.pki_folder, signing.signer, {text.begin(), text.end()});
    return std::string(signed_bytes.begin(), signed_bytes.end());
}

bool Write(const std::string& folder, const std::string& index_path, const std::vector<FileSpec>& files,
           std::uint64_t seed, const Signing& signing, std::string* error, const std::string& published) {
    // Sized before the threads start, so each worker fills its own slot without a lock and the
    // vector never moves. The index keeps the order of the list whichever file is finished first.
    std::vector<IndexLine> lines(files.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        // The atomic increment hands each number to one thread only. A thread ends when it draws a
        // number past the list.
        for (std::size_t i = next++; i < files.size(); i = next++) {
            const std::string bytes = Content(seed, i, files[i].size);
            const std::string path = folder + "/" + files[i].path;
            MakeParents(path);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            if (!out)
                failed = true;
            lines[i] = {files[i].path, files[i].component, files[i].size, Streebog256Hex(bytes)};
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1. The
    // upper bound also limits memory, as each worker holds one whole file.
    const unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned t = 0; t < n; ++t)
        threads.emplace_back(work);
    // The lines and the failed flag are complete only after all workers have been joined, so the
    // index must not be built earlier.
    for (std::thread& thread : threads)
        thread.join();
    std::string text;
    try {
        text = Signed(signing, IndexText(lines, published));
    } catch (const std::exception& e) {
        *error = std::string("cannot sign the index: ") + e.what();
        return false;
    }
    const std::string index = folder + "/" + index_path;
    MakeParents(index);
    std::ofstream out(index, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed data file is reported here, after the index was opened and written, so a false
    // result can leave both files and an index behind.
    if (failed || !out) {
        *error = "cannot write below " + folder;
        return false;
    }
    return true;
}

} // namespace sample_source
