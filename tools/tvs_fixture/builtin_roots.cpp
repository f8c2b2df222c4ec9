#include "builtin_roots.h"

#include "certificate_writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tvs_fixture {

namespace {

struct RootSpec {
    const char* name;
    std::size_t size;
    unsigned char serial;
};

constexpr RootSpec roots[] = {{"3020d1", 471, 0x30}, {"3520p1", 470, 0x35}, {"4820d1", 481, 0x48}};

// The key folder: made private, removed with its keys whatever happens.
class TemporaryKeyFolder {
public:
    TemporaryKeyFolder() {
        std::string pattern = (fs::temp_directory_path() / "tvs-root-keys-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary key folder");
        m_path = pattern;
    }
    ~TemporaryKeyFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace

void WriteBuiltInRoots(const std::string& folder) {
    fs::create_directories(folder);
    const TemporaryKeyFolder keys;
    GostKey key = GostKeySets().at(0); // CryptoPro A, 256 bits
    for (const RootSpec& root : roots) {
        key.name = root.name;
        MakeKey(key, keys.path().string());
        CertificateSpec spec;
        spec.key = spec.issuer_key = &key;
        spec.ca = true;
        spec.serial = {root.serial, 0x01};
        // The common name is padded until the certificate has its size: every padding byte adds one
        // byte as long as no DER length grows a byte, so the first pass measures and the second fits.
        std::string subject = std::string("Replivo Root ") + root.name;
        Bytes der;
        for (int pass = 0; pass < 4; ++pass) {
            spec.subject = spec.issuer = subject;
            der = Certificate(spec);
            if (der.size() == root.size)
                break;
            if (der.size() > root.size)
                throw std::runtime_error(std::string("root too large: ") + root.name);
            // The name appears twice (subject and issuer).
            subject.append((root.size - der.size() + 1) / 2, 'x');
            if ((root.size - der.size()) % 2)
                subject.pop_back();
        }
        // An odd gap: one padding byte in a serial number byte.
        if (der.size() + 1 == root.size) {
            spec.serial.push_back(0x01);
            der = Certificate(spec);
        }
        if (der.size() != root.size)
            throw std::runtime_error(std::string("cannot fit the size of ") + root.name);
        std::ofstream out(fs::path(folder) / (std::string(root.name) + ".der"),
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(der.data()), static_cast<std::streamsize>(der.size()));
        if (!out)
            throw std::runtime_error(std::string("cannot write ") + root.name);
    }
}

} // namespace tvs_fixture
