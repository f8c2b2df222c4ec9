/*
 * Makes a one-root signing kit on disk and uses it to sign files, revocation containers and
 * test-root holders. MakeKit has to run first, since the other three commands build a Kit that
 * reads the keys and certificates back by the same four names. Kit::Signed then does the signing
 * for all of them: it hashes the content, signs with the chosen identity, adds a token of the tsa
 * identity and appends the result as a block. Files that can't be read or written raise
 * std::runtime_error.
 */
#include "services_kit.h"

#include "block_writer.h"
#include "certificate_writer.h"
#include "cms_writer.h"
#include "revocation_writer.h"
#include "streebog.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tvs_fixture {

namespace {

// File stems of both the private keys and the certificates. MakeKit writes them and Kit reads them
// all, so a new name needs a certificate in MakeKit too.
const char* const names[] = {"root", "signer", "tsa", "db"};

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// "YYYY-MM-DD" at midnight.
std::uint64_t Day(const std::string& text) {
    // This checks the length and the hyphens; std::stoi throws by itself on a part that doesn't
    // start with a number.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        throw std::runtime_error("a date is YYYY-MM-DD: " + text);
    return Ticks(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)), 0,
                 0, 0);
}

Bytes FromHex(const std::string& text) {
    // Each pair of digits gives one octet: "7e02" becomes 7E 02.
    if (text.empty() || text.size() % 2)
        throw std::runtime_error("a serial number is an even count of hexadecimal digits: " + text);
    Bytes out;
    for (std::size_t i = 0; i < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

// The kit's keys and certificates read back.
class Kit {
public:
    explicit Kit(const fs::path& folder) {
        for (const char* name : names) {
            // The identity keeps a pointer into m_keys. Map elements stay in place as more are
            // added, but a copied Kit would still point into its source.
            GostKey& key = m_keys[name];
            // The same parameter set that MakeKit generates with; the two have to change together.
            key = GostKeySets().at(0);
            key.name = name;
            LoadKey(key, (folder / "keys").string());
            Identity& id = m_ids[name];
            id.key = &key;
            id.certificate = ReadAll(folder / (std::string(name) + ".der"));
            id.key_id = KeyIdentifier(key);
        }
    }
    const Identity& Id(const std::string& name) const { return m_ids.at(name); }

    // `content` and a block of one time-stamped signer.
    Bytes Signed(const Bytes& content, const std::string& signer) const {
        // The digest covers the content alone, not the block appended after it. The token's
        // signing time keeps its default.
        SignerSpec s;
        s.signer = &Id(signer);
        s.token.signer = &Id("tsa");
        s.token.certificates = {Id("tsa").certificate};
        SignedDataSpec sd;
        sd.content_type = MakerOid("3.3");
        sd.content = HashContainer(256, Streebog(256, content));
        sd.certificates = {Id(signer).certificate};
        sd.signers = {s};
        return Concat({content, Block(EmbeddedPayload({SignedData(sd)}))});
    }

private:
    std::map<std::string, GostKey> m_keys;
    std::map<std::string, Identity> m_ids;
};

} // namespace

void MakeKit(const std::string& kit) {
    const fs::path folder(kit);
    fs::create_directories(folder / "keys");
    // Set before any key is made, so the folder is already closed to others when the first private
    // key lands in it.
    fs::permissions(folder / "keys", fs::perms::owner_all, fs::perm_options::replace);
    std::map<std::string, GostKey> keys;
    // All keys exist before the first certificate, because the specs below hold pointers into this
    // map and the root's key signs each of them.
    for (const char* name : names) {
        GostKey& key = keys[name];
        key = GostKeySets().at(0);
        key.name = name;
        MakeKey(key, (folder / "keys").string());
    }
    CertificateSpec root;
    root.subject = root.issuer = "Replivo Test Kit Root";
    root.key = root.issuer_key = &keys["root"];
    root.ca = true;
    root.serial = {0x7E, 0x01};
    WriteAll(folder / "root.der", Certificate(root));
    const auto under = [&](const char* name, const std::string& subject, std::uint8_t serial) {
        CertificateSpec s;
        s.subject = subject;
        s.issuer = root.subject;
        s.issuer_key = &keys["root"];
        s.key = &keys[name];
        s.serial = {0x7E, serial};
        return s;
    };
    CertificateSpec signer = under("signer", "Replivo Test Kit Signer", 0x02);
    // SignFile and MakeHolder both sign as signer, so its certificate carries the purposes of
    // both.
    signer.purposes = true;
    signer.purpose_oids = {MakerOid("1.1.1"), MakerOid("1.1.2"), MakerOid("1.2.2")};
    signer.extended_key_usages = {"1.3.6.1.5.5.7.3.3"};
    WriteAll(folder / "signer.der", Certificate(signer));
    CertificateSpec tsa = under("tsa", "Replivo Test Kit TSA", 0x03);
    tsa.extended_key_usages = {"1.3.6.1.5.5.7.3.8"};
    WriteAll(folder / "tsa.der", Certificate(tsa));
    CertificateSpec db = under("db", "Replivo Test Kit Database Signer", 0x04);
    db.key_usage = key_usage_digital_signature | key_usage_crl_sign;
    WriteAll(folder / "db.der", Certificate(db));
}

void SignFile(const std::string& kit, const std::string& input, const std::string& output) {
    const Kit k{fs::path(kit)};
    // The input is read completely before the output is opened, so both may be the same path.
    WriteAll(output, k.Signed(ReadAll(input), "signer"));
}

void MakeContainer(const std::string& kit, const std::string& output, const std::string& issued,
                   const std::vector<std::string>& revoked_serials) {
    const Kit k{fs::path(kit)};
    DatabaseSpec spec;
    // Must equal the root's serial in MakeKit, which identifies the hierarchy.
    spec.hierarchy_id = {0x7E, 0x01};
    spec.issue_time = Day(issued);
    for (const std::string& serial : revoked_serials)
        spec.serials.push_back({FromHex(serial), Ticks(2025, 1, 1, 0, 0, 0)});
    // The database gets its block before it is packed, so the size in the container's directory
    // includes the block.
    const Bytes database = k.Signed(Database(spec), "db");
    WriteAll(output, Container(std::vector<Bytes>{database}));
}

void MakeHolder(const std::string& kit, const std::string& output, const std::string& built,
                const std::vector<std::string>& roots) {
    const Kit k{fs::path(kit)};
    // The result is dropped; a malformed date throws here, before a root is read or anything is
    // written.
    Day(built); // checks the form
    std::string list;
    for (const std::string& root : roots)
        list += (list.empty() ? "\"" : ", \"") + Base64(ReadAll(root)) + "\"";
    // "month" counts from 0.
    const std::string text = "{\"version\": {\"major\": 1, \"minor\": 0},\n \"build-date\": {\"year\": " +
                             std::to_string(std::stoi(built.substr(0, 4))) +
                             ", \"month\": " + std::to_string(std::stoi(built.substr(5, 2)) - 1) +
                             ", \"day\": " + std::to_string(std::stoi(built.substr(8, 2))) +
                             ", \"hour\": 0, \"minute\": 0, \"second\": 0},\n \"test-root-certificates\": [" +
                             list + "]}\n";
    WriteAll(output, k.Signed(Bytes(text.begin(), text.end()), "signer"));
}

} // namespace tvs_fixture
