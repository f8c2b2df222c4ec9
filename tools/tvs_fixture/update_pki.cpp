/*
 * Issues a set of test certificates for signed updates, writes them to a folder with a revocation
 * container and two test-root holders, and signs content with them later. WriteUpdatePki creates
 * the whole set in one process; SignedByUpdatePki builds a fresh Pki that loads just the signer
 * and the tsa identity from the files. Both routes fill the same maps and meet in SignedDataOver,
 * which needs its identities present there. InstallUpdateTrust copies the root and, if asked, the
 * revocation container into a program's Data folder.
 */
#include "update_pki.h"

#include "block_writer.h"
#include "certificate_writer.h"
#include "cms_writer.h"
#include "revocation_writer.h"
#include "streebog.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tvs_fixture {

namespace {

// 2025-06-01 12:00:00 UTC in UTCTime form; it lies after the 2020 revocation and the 2025-05-01
// issue time that WriteRevocation stores.
constexpr char signing_time[] = "250601120000Z";

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Hex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

Bytes FromHex(const std::string& text) {
    Bytes out;
    // An odd last digit is dropped; the text comes from Hex, which writes two digits per octet.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

std::string IndexPurpose() {
    return MakerOid("1.1.5");
}

// The keys and identities of one set; identities are written as they are issued and read back for
// signing in another process.
class Pki {
public:
    explicit Pki(const fs::path& folder)
        : m_folder(folder) {
        // Keyed by names such as tc26-256-a. NewKey and Load copy a template and rename the copy,
        // so NewKey keeps the set's name apart in m_key_sets.
        for (const GostKey& k : GostKeySets())
            m_templates[k.name] = k;
    }

    void Create() {
        fs::create_directories(m_folder / "keys");
        fs::create_directories(m_folder / "identities");
        fs::permissions(m_folder / "keys", fs::perms::owner_all, fs::perm_options::replace);
        // Issuers come before the certificates under them: Under looks the issuer up with Id,
        // which throws std::out_of_range if it isn't there yet.
        Issue("root", Root("Update Root", NewKey("root", "tc26-256-a"), {0x5A, 0x01}));
        Issue("foreign-root", Root("Foreign Root", NewKey("foreign-root", "tc26-256-a"), {0x5A, 0x02}));
        Issue("test-root", Root("Test Root", NewKey("test-root", "tc26-256-a"), {0x5A, 0x03}));
        Issue("tsa", [&] {
            CertificateSpec s = Under("root", "Update TSA", NewKey("tsa", "cp-a"), {0x5A, 0x10});
            s.extended_key_usages = {"1.3.6.1.5.5.7.3.8"};
            return s;
        }());
        Issue("db", [&] {
            CertificateSpec s =
                Under("root", "Update Revocation Signer", NewKey("db", "tc26-256-a"), {0x5A, 0x11});
            s.key_usage = key_usage_digital_signature | key_usage_crl_sign;
            return s;
        }());
        // One key serves the six leaf identities below, so they differ in their certificates
        // alone: subject, serial, purpose or issuer.
        const GostKey* signer = NewKey("signer", "tc26-256-a");
        Issue("index", Leaf("root", "Update Index Signer", signer, {0x5A, 0x20}, IndexPurpose()));
        Issue("other-purpose", Leaf("root", "Update Code Signer", signer, {0x5A, 0x21}, MakerOid("1.1.1")));
        Issue("revoked", Leaf("root", "Update Revoked Signer", signer, {0x5A, 0x22}, IndexPurpose()));
        // Chains to foreign-root, which InstallUpdateTrust doesn't install.
        Issue("untrusted",
              Leaf("foreign-root", "Foreign Index Signer", signer, {0x5A, 0x23}, IndexPurpose()));
        // Its root is handed out through holder-one.json instead of being installed.
        Issue("test-signer", Leaf("test-root", "Test Index Signer", signer, {0x5A, 0x24}, IndexPurpose()));
        Issue("holder",
              Leaf("root", "Update Test Root Holder Signer", signer, {0x5A, 0x25}, MakerOid("1.2.2")));

        // InstallUpdateTrust copies the root from this place.
        WriteFile(m_folder / "root.der", Id("root").certificate);
        // This and the holders sign with db, holder and tsa, so they must follow the issuing
        // above.
        WriteRevocation();
        WriteHolder("holder-empty.json", "");
        WriteHolder("holder-one.json", "\"" + Base64(Id("test-root").certificate) + "\"");
    }

    Bytes Signed(const std::string& signer, const Bytes& content) {
        // Both identities must be in m_ids before SignedDataOver looks them up; loading one
        // already present does nothing.
        Load(signer);
        Load("tsa");
        return Concat({content, Block(EmbeddedPayload({SignedDataOver(Streebog(256, content), signer)}))});
    }

private:
    const GostKey* NewKey(const std::string& name, const std::string& set) {
        GostKey key = m_templates.at(set);
        key.name = name;
        MakeKey(key, (m_folder / "keys").string());
        m_key_sets[name] = set;
        // The address stays valid as the map grows, since std::map doesn't move its elements;
        // identities and specs rely on that.
        return &(m_keys[name] = key);
    }

    CertificateSpec Root(const std::string& subject, const GostKey* key, Bytes serial) {
        return SelfSignedSpec(subject, key, std::move(serial));
    }

    CertificateSpec Under(const std::string& issuer, const std::string& subject, const GostKey* key,
                          Bytes serial) {
        const Identity& by = Id(issuer);
        return IssuedSpec(by.subject, by.key, subject, key, std::move(serial));
    }

    CertificateSpec Leaf(const std::string& issuer, const std::string& subject, const GostKey* key,
                         Bytes serial, const std::string& purpose) {
        CertificateSpec s = Under(issuer, subject, key, std::move(serial));
        s.purposes = true;
        s.purpose_oids = {purpose};
        s.extended_key_usages = {"1.3.6.1.5.5.7.3.3"};
        return s;
    }

    void Issue(const std::string& id, const CertificateSpec& spec) {
        Identity identity;
        identity.key = spec.key;
        identity.certificate = Certificate(spec);
        identity.key_id = KeyIdentifier(*spec.key);
        identity.subject = spec.subject;
        identity.serial = spec.serial;
        m_ids[id] = identity;
        WriteFile(m_folder / "identities" / (id + ".der"), identity.certificate);
        // Five lines that Load reads back in this order: key name, parameter set, public key,
        // subject, serial. The key must come from NewKey, or the lookup of its set throws.
        std::ofstream(m_folder / "identities" / (id + ".txt")) << spec.key->name << "\n"
                                                               << m_key_sets.at(spec.key->name) << "\n"
                                                               << Hex(spec.key->public_key) << "\n"
                                                               << spec.subject << "\n"
                                                               << Hex(spec.serial) << "\n";
    }

    // Reads an identity that another process issued.
    void Load(const std::string& id) {
        if (m_ids.count(id))
            return;
        std::ifstream in(m_folder / "identities" / (id + ".txt"));
        std::string key_name, set, public_key, subject, serial;
        // A missing file also ends up here, as the first read fails.
        if (!std::getline(in, key_name) || !std::getline(in, set) || !std::getline(in, public_key) ||
            !std::getline(in, subject) || !std::getline(in, serial))
            throw std::runtime_error("no signer " + id + " in " + m_folder.string());
        // Identities can share a key, as the leaves do, so an element already there is kept and
        // the pointers to it stay good.
        if (!m_keys.count(key_name)) {
            GostKey key = m_templates.at(set);
            key.name = key_name;
            key.pem = (m_folder / "keys" / (key_name + ".pem")).string();
            // Taken from the text file, so LoadKey isn't needed here.
            key.public_key = FromHex(public_key);
            m_keys[key_name] = key;
        }
        Identity identity;
        identity.key = &m_keys.at(key_name);
        identity.certificate = ReadFile(m_folder / "identities" / (id + ".der"));
        identity.key_id = KeyIdentifier(*identity.key);
        identity.subject = subject;
        identity.serial = FromHex(serial);
        m_ids[id] = identity;
    }

    const Identity& Id(const std::string& id) const { return m_ids.at(id); }

    // The SignedData of an embedded signature over `digest` by `signer`, with a token of "tsa".
    Bytes SignedDataOver(const Bytes& digest, const std::string& signer) {
        // Working from a digest lets updates, the database and the holders share this; it has to
        // be Streebog-256 to match the 256 given to HashContainer.
        SignerSpec s;
        s.signer = &Id(signer);
        s.token.signer = &Id("tsa");
        s.token.signing_time = signing_time;
        s.token.certificates = {Id("tsa").certificate};
        SignedDataSpec sd;
        sd.content_type = MakerOid("3.3");
        sd.content = HashContainer(256, digest);
        sd.certificates = {Id(signer).certificate};
        sd.signers = {s};
        return SignedData(sd);
    }

    void WriteRevocation() {
        DatabaseSpec spec;
        // Ties the database to the root by its serial, 5A 01.
        spec.hierarchy_id = Id("root").serial;
        spec.issue_time = Ticks(2025, 5, 1, 0, 0, 0);
        // One two-octet serial, 5A 22, makes a 138-byte database ahead of its block: 108 bytes of
        // header and directory, then a 30-byte section.
        spec.serials = {{Id("revoked").serial, Ticks(2020, 1, 1, 0, 0, 0)}};
        const Bytes data = Database(spec);
        const Bytes database =
            Concat({data, Block(EmbeddedPayload({SignedDataOver(Streebog(256, data), "db")}))});
        WriteFile(m_folder / "tvscrl.rdb", Container(std::vector<Bytes>{database}));
    }

    // A holder built today (UTC; the month counts from 0).
    void WriteHolder(const std::string& name, const std::string& certificates) {
        // Dating the holder to the start of the current UTC day keeps its build date from lying in
        // the future when it is made.
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        std::ostringstream text;
        // The certificates go into the JSON array as they stand, so the caller supplies the
        // quotes.
        text << "{\"version\": {\"major\": 1, \"minor\": 0},\n \"build-date\": {\"year\": "
             << utc.tm_year + 1900 << ", \"month\": " << utc.tm_mon << ", \"day\": " << utc.tm_mday
             << ", \"hour\": 0, \"minute\": 0, \"second\": 0},\n \"test-root-certificates\": ["
             << certificates << "]}\n";
        const Bytes content = Text(text.str());
        const Bytes sd = SignedDataOver(Streebog(256, content), "holder");
        WriteFile(m_folder / name, Concat({content, Block(EmbeddedPayload({sd}))}));
    }

    fs::path m_folder;
    std::map<std::string, GostKey> m_templates;
    // Key name to parameter-set name, filled by NewKey for Issue to record.
    std::map<std::string, std::string> m_key_sets;
    std::map<std::string, GostKey> m_keys;
    std::map<std::string, Identity> m_ids;
};

} // namespace

void WriteUpdatePki(const std::string& folder) {
    Pki(folder).Create();
}

void InstallUpdateTrust(const std::string& folder, const std::string& program_folder,
                        bool revocation_container) {
    const fs::path data = fs::path(program_folder) / "Data";
    // Modes 0755 and, below, 0644 are set explicitly so that the result doesn't depend on the
    // umask.
    const auto owner_writes = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
    const auto readable =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::create_directories(data / "TVSROOT");
    fs::permissions(data, owner_writes);
    fs::permissions(data / "TVSROOT", owner_writes);
    const auto install = [&](const fs::path& from, const fs::path& to) {
        WriteFile(to, ReadFile(from));
        fs::permissions(to, readable);
    };
    install(fs::path(folder) / "root.der", data / "TVSROOT" / "3520p1.cer");
    // Without the flag the container isn't written, and one left by an earlier call stays.
    if (revocation_container)
        install(fs::path(folder) / "tvscrl.rdb", data / "tvscrl.rdb");
}

Bytes SignedByUpdatePki(const std::string& folder, const std::string& signer, const Bytes& content) {
    // Each call starts with empty maps, so the identity files are read anew every time.
    return Pki(folder).Signed(signer, content);
}

} // namespace tvs_fixture
