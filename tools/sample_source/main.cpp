// sample_source: writes a generated update source.
//
//   sample_source --out FOLDER [--index PATH] [--components A,B,...] [--count N]
//                 [--size BYTES | --sizes MIN-MAX] [--seed N] [--sign PKI-FOLDER [--signer NAME]]
//                 [--published YYYY-MM-DDTHH:MM:SSZ]
//
// Defaults: index "index/u1313g.xml", components "BASES", 8 files of 64 KiB, seed 1, signer "index",
// published now (UTC). Without --sign the index is unsigned, which the engine refuses.
#include "sample_source.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The exit code 2 marks a bad command line, apart from the 1 that main returns when writing fails.
// Returning it from here lets main leave with one statement at the first bad option.
int Usage() {
    std::fprintf(stderr, "usage: sample_source --out FOLDER [--index PATH] [--components A,B] [--count N] "
                         "[--size BYTES | --sizes MIN-MAX] [--seed N] [--sign PKI-FOLDER [--signer NAME]] "
                         "[--published YYYY-MM-DDTHH:MM:SSZ]\n");
    return 2;
}

// Parses the whole text as a decimal number and leaves *value untouched on failure, so a default
// survives a refused option.
bool Number(const char* text, std::uint64_t* value) {
    char* end = nullptr;
    // strtoull reports overflow through errno alone and does not clear it on success, so an old
    // error has to be removed first.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // A leading minus is refused because strtoull would accept it and wrap "-1" to the largest
    // value. "12k" fails because parsing stops at the k, and empty text fails because nothing was
    // read.
    if (errno || !end || *end || !*text || *text == '-')
        return false;
    *value = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, index = "index/u1313g.xml";
    std::vector<std::string> components = {"BASES"};
    std::string published;
    std::uint64_t count = 8, min_size = 65536, max_size = 65536, seed = 1;
    sample_source::Signing signing;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Each option takes a value, so an option standing last on the line is a usage error
        // whatever its name.
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--out") {
            out = value;
        } else if (option == "--index") {
            index = value;
        } else if (option == "--components") {
            components.clear();
            std::string list = value;
            // Empty names are dropped, so "A,,B" gives A and B. The bound is inclusive because a
            // trailing comma puts start at the very end: "A," reaches start 2 of size 2, finds an
            // empty name there and stops.
            for (std::size_t start = 0; start <= list.size();) {
                const std::size_t comma = list.find(',', start);
                const std::string name =
                    list.substr(start, comma == std::string::npos ? comma : comma - start);
                if (!name.empty())
                    components.push_back(name);
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
        } else if (option == "--count") {
            if (!Number(value, &count))
                return Usage();
        } else if (option == "--size") {
            if (!Number(value, &min_size))
                return Usage();
            max_size = min_size;
        } else if (option == "--sizes") {
            // Splits at the first dash, so "10-20" gives 10 and 20. A missing half reaches Number
            // as empty text and is refused, as is "1--2", whose second half begins with a minus.
            const char* dash = std::strchr(value, '-');
            if (!dash || !Number(std::string(value, dash).c_str(), &min_size) ||
                !Number(dash + 1, &max_size) || max_size < min_size)
                return Usage();
        } else if (option == "--sign") {
            signing.pki_folder = value;
        } else if (option == "--signer") {
            signing.signer = value;
        } else if (option == "--published") {
            published = value;
        } else if (option == "--seed") {
            if (!Number(value, &seed))
                return Usage();
        } else {
            return Usage();
        }
    }
    // A component list such as "," ends up empty, and Plan would then return no files at all.
    if (out.empty() || components.empty())
        return Usage();
    std::string error;
    // The same seed goes to Plan for the sizes and to Write for the bytes, so one command line
    // gives the same files again.
    const auto files = sample_source::Plan(components, count, min_size, max_size, seed);
    if (!sample_source::Write(out, index, files, seed, signing, &error, published)) {
        std::fprintf(stderr, "sample_source: %s\n", error.c_str());
        return 1;
    }
    std::printf("%zu files and %s written below %s\n", files.size(), index.c_str(), out.c_str());
    return 0;
}
