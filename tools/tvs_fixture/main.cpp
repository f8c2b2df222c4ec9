// tvs_fixture: writes the signature library's test fixtures (see fixture_set.h).
//
//   tvs_fixture <folder>                  the fixture set, unless <folder>/complete is newer than
//                                         this program
//   tvs_fixture <folder> --seeds <dir>    the fixture set, then fuzz seeds from it (no keys)
//   tvs_fixture --signed <file> <bytes>   one object of that size ending in a valid block
//   tvs_fixture --fake <file> <bytes>     one object of that size full of fake blocks
//   tvs_fixture --builtin-roots <folder>  the built-in trusted roots (kept in the source tree)
//   tvs_fixture --kit <kit>               a signing kit (see services_kit.h and README.md), and with it:
//   tvs_fixture --sign <kit> <in> <out>   a signed copy of a file
//   tvs_fixture --container <kit> <out> <issued YYYY-MM-DD> [<revoked serial hex>...]
//   tvs_fixture --holder <kit> <out> <built YYYY-MM-DD> [<root.der>...]
//   tvs_fixture --update-pki <folder>     the signing set of update sources (see update_pki.h)
//   tvs_fixture --update-sign <folder> <signer> <file>  appends a signature of that set's signer
//   tvs_fixture --install-trust <folder> <program folder>  the set's root and revocation container
//                                         into the program folder's Data
#include "block_writer.h"
#include "builtin_roots.h"
#include "fixture_set.h"
#include "services_kit.h"
#include "update_pki.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool UpToDate(const fs::path& folder) {
    std::error_code error;
    const auto stamp = fs::last_write_time(folder / "complete", error);
    if (error)
        return false;
    const auto program = fs::last_write_time(fs::read_symlink("/proc/self/exe", error), error);
    return !error && stamp >= program;
}

void WriteObject(const std::string& path, const tvs_fixture::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string first = argc > 1 ? argv[1] : "";
        if ((first == "--signed" || first == "--fake") && argc == 4) {
            const std::size_t size = std::stoull(argv[3]);
            WriteObject(argv[2], first == "--signed" ? tvs_fixture::SignedObject(size, 4096)
                                                     : tvs_fixture::FakeBlockObject(size, 24, 24 * 40000));
            return 0;
        }
        if (first == "--update-pki" && argc == 3) {
            tvs_fixture::WriteUpdatePki(argv[2]);
            return 0;
        }
        if (first == "--install-trust" && argc == 4) {
            tvs_fixture::InstallUpdateTrust(argv[2], argv[3]);
            return 0;
        }
        if (first == "--update-sign" && argc == 5) {
            std::ifstream in(argv[4], std::ios::binary);
            const tvs_fixture::Bytes content((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof())
                throw std::runtime_error(std::string("cannot read ") + argv[4]);
            WriteObject(argv[4], tvs_fixture::SignedByUpdatePki(argv[2], argv[3], content));
            return 0;
        }
        const std::vector<std::string> rest(argv + std::min(argc, 2), argv + argc);
        if (first == "--kit" && rest.size() == 1) {
            tvs_fixture::MakeKit(rest[0]);
            return 0;
        }
        if (first == "--sign" && rest.size() == 3) {
            tvs_fixture::SignFile(rest[0], rest[1], rest[2]);
            return 0;
        }
        if (first == "--container" && rest.size() >= 3) {
            tvs_fixture::MakeContainer(rest[0], rest[1], rest[2], {rest.begin() + 3, rest.end()});
            return 0;
        }
        if (first == "--holder" && rest.size() >= 3) {
            tvs_fixture::MakeHolder(rest[0], rest[1], rest[2], {rest.begin() + 3, rest.end()});
            return 0;
        }
        if (first == "--builtin-roots" && argc == 3) {
            tvs_fixture::WriteBuiltInRoots(argv[2]);
            return 0;
        }
        if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--seeds")) {
            std::cerr << "usage: tvs_fixture <folder> [--seeds <dir>] | --signed|--fake <file> <bytes>\n";
            return 2;
        }
        if (!UpToDate(first))
            tvs_fixture::WriteFixtures(first);
        if (argc == 4)
            tvs_fixture::WriteSeeds(first, argv[3]);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "tvs_fixture: " << e.what() << "\n";
        return 1;
    }
}
