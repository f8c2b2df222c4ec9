/*
 * Builds a set of signed test objects, with the certificates, time stamps, catalogs and revocation
 * databases needed to judge them, some sound and others with a chosen defect, and copies the small
 * ones out as seeds. One Writer holds the shared state: keys by name, issued certificates by id,
 * and the digests and serials that one step records for a later one. Certificates come first, from
 * the roots down; objects are then signed with them, catalogs list the digests of some objects,
 * and revocation databases name serials and digests from those steps. An embedded signature is a
 * SignedData over a digest, wrapped in a block that is appended to the content. Failures surface
 * as exceptions, which leave the files written so far in place.
 */
#include "verdict_fixtures.h"

#include "block_writer.h"
#include "certificate_writer.h"
#include "cms_writer.h"
#include "openssl_signer.h"
#include "pe_writer.h"
#include "revocation_writer.h"
#include "streebog.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tvs_fixture {

namespace {

const char signing_time[] = "250601120000Z"; // 2025-06-01 12:00:00 UTC, the time every chain is checked at
// A tick is 100 nanoseconds, so ten million of them make one second. WriteRevocation uses it to
// place a revocation just before or just after the signing time.
const std::uint64_t tick_second = 10000000;
// These exact bytes are both mixed into the digest of additional.bin and written to
// additional.txt, so a test can hand a verifier the same text that was signed.
const char additional_text[] = "additional content mixed into the digests\n";

// Replaces the file when it exists. The parent folder must be there already, since a stream
// creates no folders. One check at the end covers both steps, because a failed open leaves the
// stream in a failed state and the write then does nothing.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Joins the certificates in the order given, each in its own PEM block. The Base64 text is cut
// into lines of 64 characters, and substr shortens the last one: 100 characters give a line of 64
// and one of 36.
std::string Pem(const std::vector<Bytes>& certificates) {
    std::string out;
    for (const Bytes& der : certificates) {
        const std::string text = Base64(der);
        out += "-----BEGIN CERTIFICATE-----\n";
        for (std::size_t i = 0; i < text.size(); i += 64)
            out += text.substr(i, 64) + "\n";
        out += "-----END CERTIFICATE-----\n";
    }
    return out;
}

// Places a purpose in the product-signing branch: Purpose("1") is MakerOid("1.1") and
// Purpose("1.2") is MakerOid("1.1.2"). Purposes written directly as MakerOid("1.2.x") therefore
// lie outside the branch that the intermediates allow.
std::string Purpose(const std::string& suffix) {
    return MakerOid("1." + suffix);
}

// Makes one fixture tree. The identities, signer specs and certificate specs it passes around hold
// pointers into its own maps, so they must not outlive it, and entries must not be erased from
// m_keys or m_ids while they are in use.
class Writer {
public:
    explicit Writer(const fs::path& folder)
        : m_folder(folder) {
        // WriteFile creates no folders, so the ones used by the steps are made up front; "holders"
        // is made by WriteHolders itself.
        for (const char* sub : {"pki", "cms", "catalogs", "revocation", "verdict-keys"})
            fs::create_directories(m_folder / sub);
        // MakeKey is given this folder, so access is cut to the owner (0700) before the first key
        // is made. The replace option also drops wider rights left on a folder from an earlier
        // run.
        fs::permissions(m_folder / "verdict-keys", fs::perms::owner_all, fs::perm_options::replace);
        for (const GostKey& k : GostKeySets())
            m_templates[k.name] = k;
    }

    // The order matters. MakePki fills m_ids, which the other steps look up; WriteObjects records
    // the object digests that WriteCatalogs and WriteRevocation read; WriteCatalogs records the
    // signer serial that WriteRevocation needs. Moving a step ahead of its source makes a map
    // lookup throw, or puts an empty digest or serial into a database.
    void Run() {
        MakePki();
        WriteObjects();
        WriteCatalogs();
        WriteRevocation();
        WriteHolders();
        WriteFile(m_folder / "additional.txt", Text(additional_text));
    }

    // Test-root holders (holders/<name>.json): JSON text, then a block signed for the holder-signing
    // purpose. Built on 2025-06-01 ("month" counts from 0) unless a case says otherwise.
    void WriteHolders() {
        fs::create_directories(m_folder / "holders");
        const std::string root_no_crl = Base64(Id("root-no-crl").certificate);
        const std::string root512 = Base64(Id("root512").certificate);
        // Both arguments are pasted in as raw JSON, so the caller supplies the quotes and commas.
        // An empty certificate argument gives an empty array.
        const auto json = [](const std::string& date, const std::string& certificates) {
            return "{\"version\": {\"major\": 1, \"minor\": 0},\n \"build-date\": {" + date +
                   "},\n \"test-root-certificates\": [" + certificates + "]}\n";
        };
        // With months counted from 0, month 5 is June, so this is 2025-06-01 22:30:00.
        const std::string built =
            "\"year\": 2025, \"month\": 5, \"day\": 1, \"hour\": 22, \"minute\": 30, \"second\": 0";
        // The digest covers the JSON text alone, and the block follows it in the same file. The
        // signer's certificate is the one certificate carried, which is enough for "holder-signer"
        // because it is issued directly by a root.
        const auto holder = [&](const std::string& name, const std::string& text, const std::string& signer) {
            const Bytes content = Text(text);
            const Bytes sd =
                EmbeddedSignedData(Streebog(256, content), {Signer(signer)}, Certificates({signer}));
            WriteFile(m_folder / "holders" / (name + ".json"),
                      Concat({content, Block(EmbeddedPayload({sd}))}));
        };
        holder("good", json(built, "\"" + root_no_crl + "\", \"" + root512 + "\""), "holder-signer");
        // An empty array, in contrast to "empty-text" below, whose array has one entry that is an
        // empty string.
        holder("no-roots", json(built, ""), "holder-signer");
        holder("wrong-purpose", json(built, "\"" + root_no_crl + "\""), "leaf");
        // Counting from 0, December is 11, so 12 is the first month out of range.
        holder("month-12",
               json("\"year\": 2025, \"month\": 12, \"day\": 1, \"hour\": 0, \"minute\": 0, \"second\": 0",
                    "\"" + root_no_crl + "\""),
               "holder-signer");
        // Month 1 is February, and 2024 is a leap year with 29 days in it, so day 30 is one too
        // many even there. Each field is within its own general range; the combination is what
        // fails.
        holder("february-30",
               json("\"year\": 2024, \"month\": 1, \"day\": 30, \"hour\": 0, \"minute\": 0, \"second\": 0",
                    "\"" + root_no_crl + "\""),
               "holder-signer");
        // "\u00e9" at UTF-16 position 4 of the second certificate text.
        holder("not-ascii", json(built, "\"" + root_no_crl + "\", \"MIIB\u00e9x\""), "holder-signer");
        holder("empty-text", json(built, "\"\""), "holder-signer");
    }

private:
    // Keys and certificates.

    const GostKey* Key(const std::string& name, const std::string& set) {
        // Makes a key on the first request for a name and hands back the same key afterwards. On a
        // repeat the set is ignored, which is why later calls such as Key("db", "") can leave it
        // empty. On a first request the set must name a template, or at() throws
        // std::out_of_range.
        auto it = m_keys.find(name);
        if (it != m_keys.end())
            return &it->second;
        // Works on a copy, so one template can serve many keys: "tc26-256-a" is the start of
        // "inter", "db" and others.
        GostKey key = m_templates.at(set);
        key.name = "v-" + name;
        MakeKey(key, (m_folder / "verdict-keys").string());
        // The map copies the key, so this has to follow MakeKey for anything set there to be kept.
        // Map nodes do not move when others are added, so the returned pointer stays good as more
        // keys are made.
        return &m_keys.emplace(name, key).first->second;
    }

    // Makes the certificate, writes it as PEM and DER, and files it under `id` for later use as
    // issuer or signer. The id is separate from the subject: several certificates share a subject
    // and a key and differ by id and serial. Using an id twice replaces both the entry and its
    // files.
    const Identity& Issue(const std::string& id, const CertificateSpec& spec) {
        Identity identity;
        identity.key = spec.key;
        identity.certificate = Certificate(spec);
        identity.key_id = KeyIdentifier(*spec.key);
        identity.subject = spec.subject;
        identity.serial = spec.serial;
        WriteFile(m_folder / "pki" / (id + ".pem"), Text(Pem({identity.certificate})));
        WriteFile(m_folder / "pki" / (id + ".der"), identity.certificate);
        return m_ids[id] = identity;
    }

    // Throws std::out_of_range for an id not issued yet, so issuers have to be issued before the
    // certificates below them.
    const Identity& Id(const std::string& id) const { return m_ids.at(id); }

    CertificateSpec Root(const std::string& subject, const GostKey* key, Bytes serial) {
        return SelfSignedSpec(subject, key, std::move(serial));
    }

    // Takes the issuer's name and key from the identity already on file. A certificate made here
    // therefore links by name and signature to another one with the same subject and key, which
    // the intermediate variants rely on.
    CertificateSpec Under(const std::string& issuer, const std::string& subject, const GostKey* key,
                          Bytes serial) {
        const Identity& by = Id(issuer);
        return IssuedSpec(by.subject, by.key, subject, key, std::move(serial));
    }

    // A CA limited to the branch Purpose("1"). The purposes that Leaf sets, Purpose("1.1") and
    // Purpose("1.2"), both lie under it, so a standard leaf stays within what its issuer allows.
    CertificateSpec Intermediate(const std::string& issuer, const std::string& subject, const GostKey* key,
                                 Bytes serial) {
        CertificateSpec s = Under(issuer, subject, key, std::move(serial));
        s.ca = true;
        s.purposes = true;
        s.purpose_oids = {Purpose("1")};
        return s;
    }

    // The base for object signers: two product purposes and the extended key usage for code
    // signing. The variants in MakePki start from this and change what they test.
    CertificateSpec Leaf(const std::string& issuer, const std::string& subject, const GostKey* key,
                         Bytes serial) {
        CertificateSpec s = Under(issuer, subject, key, std::move(serial));
        s.purposes = true;
        s.purpose_oids = {Purpose("1.1"), Purpose("1.2")};
        s.extended_key_usages = {"1.3.6.1.5.5.7.3.3"};
        return s;
    }

    // The base for time-stamp signers, with the extended key usage for time stamping and no
    // product purposes set.
    CertificateSpec Tsa(const std::string& issuer, const std::string& subject, const GostKey* key,
                        Bytes serial) {
        CertificateSpec s = Under(issuer, subject, key, std::move(serial));
        s.extended_key_usages = {"1.3.6.1.5.5.7.3.8"};
        return s;
    }

    // The base for signers of revocation databases. It adds cRLSign to digitalSignature, which is
    // the bit that the "db-no-crl" variant takes away.
    CertificateSpec DatabaseSigner(const std::string& issuer, const std::string& subject, const GostKey* key,
                                   Bytes serial) {
        CertificateSpec s = Under(issuer, subject, key, std::move(serial));
        s.key_usage = key_usage_digital_signature | key_usage_crl_sign;
        return s;
    }

    // Issues from the top down, because Under looks up the issuer by id. Serials are unique among
    // the certificates of one issuer, which matters because the revocation databases pick out
    // certificates by serial.
    void MakePki() {
        // Trusted roots: keyCertSign and cRLSign, no extKeyUsage, unless the row needs otherwise.
        std::vector<Bytes> roots;
        // Issues a self-signed root, after an optional change to its spec, and collects it for
        // roots.pem.
        auto root = [&](const std::string& id, const std::string& subject, const GostKey* key, Bytes serial,
                        const std::function<void(CertificateSpec&)>& change = {}) {
            CertificateSpec s = Root(subject, key, std::move(serial));
            if (change)
                change(s);
            roots.push_back(Issue(id, s).certificate);
        };
        root("root", "Verdict Root", Key("root", "cp-a"), {0x7A, 0x01});
        root("root512", "Verdict Root 512", Key("root512", "tc26-512-a"), {0x7A, 0x11});
        root("root-eku-code", "Verdict Root Code Signing", Key("root-eku-code", "tc26-256-a"), {0x7A, 0x21},
             [](CertificateSpec& s) { s.extended_key_usages = {"1.3.6.1.5.5.7.3.3"}; });
        root("root-eku-stamp", "Verdict Root Time Stamping", Key("root-eku-stamp", "tc26-256-a"),
             {0x7A, 0x31}, [](CertificateSpec& s) { s.extended_key_usages = {"1.3.6.1.5.5.7.3.8"}; });
        // A path length of 0 permits no intermediate CA below the root. "inter-under-path0" is
        // such an intermediate, so a chain through it is one CA too long.
        root("root-path0", "Verdict Root Path 0", Key("root-path0", "tc26-256-a"), {0x7A, 0x41},
             [](CertificateSpec& s) { s.path_length = 0; });
        root("root-purposes", "Verdict Root Purposes", Key("root-purposes", "tc26-256-a"), {0x7A, 0x51},
             [](CertificateSpec& s) {
                 s.purposes = true;
                 s.purpose_oids = {Purpose("1")};
             });
        // Leaves out cRLSign. "db-under-no-crl" and "tsa-under-no-crl" hang below this root, so
        // the missing bit can be tested on a whole hierarchy.
        root("root-no-crl", "Verdict Root Without CRL Sign", Key("root-no-crl", "tc26-256-a"), {0x7A, 0x61},
             [](CertificateSpec& s) { s.key_usage = key_usage_key_cert_sign; });
        // Holds the roots issued through the lambda above. The refused ones below do not go
        // through it and so stay out of the trusted list.
        WriteFile(m_folder / "pki" / "roots.pem", Text(Pem(roots)));
        // Certificates a verifier refuses as roots.
        auto refused = [&](const std::string& id, const std::function<void(CertificateSpec&)>& change) {
            // Reuses the key of "root", made above, so the empty set name is not looked up. The
            // three share subject and serial as well and differ in the one field that `change`
            // sets.
            CertificateSpec s = Root("Verdict Refused Root", Key("root", ""), {0x7A, 0xF1});
            change(s);
            Issue(id, s);
        };
        refused("refused-bad-signature", [](CertificateSpec& s) { s.bad_signature = true; });
        refused("refused-not-ca", [](CertificateSpec& s) { s.basic_constraints = 2; });
        refused("refused-no-key-id", [](CertificateSpec& s) { s.key_identifiers = false; });

        // These three keys are shared by many certificates, so a variant can take the place of the
        // standard certificate without a new key pair.
        const GostKey* inter = Key("inter", "tc26-256-a");
        const GostKey* leaf = Key("leaf", "cp-b");
        const GostKey* tsa = Key("tsa", "cp-c");
        Issue("inter", Intermediate("root", "Verdict Intermediate", inter, {0x7A, 0x02}));
        Issue("leaf", Leaf("inter", "Verdict Leaf", leaf, {0x7A, 0x03}));
        Issue("tsa", Tsa("root", "Verdict TSA", tsa, {0x7A, 0x04}));
        Issue("db", DatabaseSigner("root", "Verdict Database Signer", Key("db", "tc26-256-a"), {0x7A, 0x05}));
        Issue("tsa512", Tsa("root", "Verdict TSA 512", Key("tsa512", "tc26-512-a"), {0x7A, 0x06}));
        Issue("leaf512", Leaf("inter", "Verdict Leaf 512", Key("leaf512", "tc26-512-c"), {0x7A, 0x07}));
        Issue("inter512", Intermediate("root512", "Verdict Intermediate 512", Key("inter512", "tc26-512-b"),
                                       {0x7A, 0x12}));
        // Same key as "leaf" but under the 512-bit hierarchy, so a verdict can depend on the chain
        // while the signing key stays the same.
        Issue("leaf-under512", Leaf("inter512", "Verdict Leaf Under 512", leaf, {0x7A, 0x13}));
        {
            // The signer of test-root holders: the holder-signing purpose, directly under the root.
            CertificateSpec holder = Leaf("root", "Verdict Test Root Holder Signer", leaf, {0x7A, 0x14});
            // Replaces the product purposes set by Leaf. MakerOid("1.2.2") is not under
            // Purpose("1"), so an ordinary leaf cannot stand in for this signer.
            holder.purpose_oids = {MakerOid("1.2.2")};
            Issue("holder-signer", holder);
        }

        // Leaf variants under the intermediate (the intermediate's key signs them all).
        auto leaf_variant = [&](const std::string& id, std::uint8_t serial,
                                const std::function<void(CertificateSpec&)>& change) {
            // Starts from the standard leaf with its own serial and subject and applies one
            // change, so a different verdict from "leaf" can be traced to that change.
            CertificateSpec s = Leaf("inter", "Verdict Leaf " + id, leaf, {0x7A, serial});
            change(s);
            Issue("leaf-" + id, s);
        };
        // Nothing differs in this certificate or the next except subject and serial. What sets
        // them apart is the time that WriteRevocation lists for each serial.
        leaf_variant("revoked", 0x71, [](CertificateSpec&) {});
        leaf_variant("revoked-later", 0x72, [](CertificateSpec&) {});
        // Ends on 2025-01-01, five months before the signing time of 2025-06-01. The next variant
        // starts on 2025-07-01, one month after it, so the two fall on either side of the validity
        // period.
        leaf_variant("expired", 0x73, [](CertificateSpec& s) { s.not_after = "250101000000Z"; });
        leaf_variant("not-yet-valid", 0x74, [](CertificateSpec& s) { s.not_before = "250701000000Z"; });
        leaf_variant("no-key-usage", 0x75, [](CertificateSpec& s) { s.key_usage = -2; });
        leaf_variant("no-digital-signature", 0x76,
                     [](CertificateSpec& s) { s.key_usage = key_usage_key_encipherment; });
        leaf_variant("no-eku", 0x77, [](CertificateSpec& s) { s.extended_key_usages.clear(); });
        leaf_variant("eku-server-auth", 0x78,
                     [](CertificateSpec& s) { s.extended_key_usages = {"1.3.6.1.5.5.7.3.1"}; });
        // This is anyExtendedKeyUsage, which names no particular use, unlike the
        // server-authentication value above.
        leaf_variant("eku-any", 0x79, [](CertificateSpec& s) { s.extended_key_usages = {"2.5.29.37.0"}; });
        leaf_variant("no-purposes", 0x7A, [](CertificateSpec& s) { s.purposes = false; });
        // MakerOid("1.2.1") is outside the MakerOid("1.1") branch of the intermediate, so the leaf
        // claims a purpose that its issuer does not hold.
        leaf_variant("purpose-outside", 0x7B,
                     [](CertificateSpec& s) { s.purpose_oids = {MakerOid("1.2.1")}; });
        leaf_variant("cert-sign-no-bc", 0x7C, [](CertificateSpec& s) {
            s.key_usage = key_usage_digital_signature | key_usage_key_cert_sign;
        });
        leaf_variant("critical-unknown", 0x7D,
                     [](CertificateSpec& s) { s.critical_unknown_extension = true; });
        // Changes the issuer name and leaves the signing key alone: the signature still fits the
        // intermediate's key, but the name no longer matches "Verdict Intermediate".
        leaf_variant("issuer-name", 0x7E,
                     [](CertificateSpec& s) { s.issuer = "Verdict Other Intermediate"; });
        // Expired like "expired", but kept as a certificate of its own to sign the "untrusted"
        // catalog.
        leaf_variant("catalog-expired", 0x7F, [](CertificateSpec& s) { s.not_after = "250101000000Z"; });

        // Intermediate variants with the intermediate's key, so the standard leaf links to each.
        auto inter_variant = [&](const std::string& id, const std::string& issuer, std::uint8_t serial,
                                 const std::function<void(CertificateSpec&)>& change) {
            // Keeps the subject "Verdict Intermediate" and the same key whatever the issuer.
            // Changing either would break the link from "leaf" and hide the defect under test.
            CertificateSpec s = Intermediate(issuer, "Verdict Intermediate", inter, {0x7A, serial});
            change(s);
            Issue("inter-" + id, s);
        };
        inter_variant("bad-link", "root", 0x81, [](CertificateSpec& s) { s.bad_signature = true; });
        inter_variant("no-key-usage", "root", 0x82, [](CertificateSpec& s) { s.key_usage = -2; });
        inter_variant("no-cert-sign", "root", 0x83, [](CertificateSpec& s) {
            s.key_usage = key_usage_digital_signature | key_usage_crl_sign;
        });
        inter_variant("eku-stamp", "root", 0x84,
                      [](CertificateSpec& s) { s.extended_key_usages = {"1.3.6.1.5.5.7.3.8"}; });
        inter_variant("no-purposes", "root", 0x85, [](CertificateSpec& s) { s.purposes = false; });
        inter_variant("not-ca", "root", 0x86, [](CertificateSpec& s) { s.basic_constraints = 0; });
        // This intermediate and the next are unchanged; the constraint being tested sits in the
        // root that issues them.
        inter_variant("under-eku-stamp", "root-eku-stamp", 0x87, [](CertificateSpec&) {});
        inter_variant("under-path0", "root-path0", 0x88, [](CertificateSpec&) {});

        // Time-stamp signer variants.
        Issue("tsa-no-eku", [&] {
            CertificateSpec s = Tsa("root", "Verdict TSA Without EKU", tsa, {0x7A, 0x91});
            s.extended_key_usages.clear();
            return s;
        }());
        Issue("tsa-eku-code", [&] {
            CertificateSpec s = Tsa("root", "Verdict TSA Code Signing", tsa, {0x7A, 0x92});
            s.extended_key_usages = {"1.3.6.1.5.5.7.3.3"};
            return s;
        }());
        // Shared by "tsa-inter" and "tsa-inter-purposes", which also have the same subject but
        // come from different roots.
        const GostKey* tsa_inter = Key("tsa-inter", "tc26-256-a");
        // A CA with no extended key usage set, placed above a time-stamp signer that has the right
        // one. The "tsa-inter-no-eku" object uses the pair.
        Issue("tsa-inter", [&] {
            CertificateSpec s = Under("root", "Verdict TSA Intermediate", tsa_inter, {0x7A, 0x93});
            s.ca = true;
            return s;
        }());
        Issue("tsa-under-inter", Tsa("tsa-inter", "Verdict TSA Under Intermediate", tsa, {0x7A, 0x94}));
        Issue("tsa-under-eku-code", Tsa("root-eku-code", "Verdict TSA Under Code Root", tsa, {0x7A, 0x95}));
        // Has the time-stamping usage but no purposes, below a root that does carry purposes. It
        // isolates how purposes are treated in a time-stamp chain.
        Issue("tsa-inter-purposes", [&] {
            CertificateSpec s = Under("root-purposes", "Verdict TSA Intermediate", tsa_inter, {0x7A, 0x96});
            s.ca = true;
            s.extended_key_usages = {"1.3.6.1.5.5.7.3.8"};
            return s;
        }());
        Issue("tsa-under-purposes",
              Tsa("tsa-inter-purposes", "Verdict TSA Under Purposes", tsa, {0x7A, 0x97}));
        Issue("tsa-under-no-crl", Tsa("root-no-crl", "Verdict TSA Under No CRL Root", tsa, {0x7A, 0x98}));

        // Database signer variants.
        Issue("db-no-crl", [&] {
            CertificateSpec s = DatabaseSigner("root", "Verdict Database Signer Without CRL Sign",
                                               Key("db", ""), {0x7A, 0xA1});
            s.key_usage = key_usage_digital_signature;
            return s;
        }());
        // Here the missing cRLSign is in the intermediate, while the database signer below it has
        // the bit. "db-no-crl" is the opposite case.
        Issue("db-inter-no-crl", [&] {
            CertificateSpec s =
                Under("root", "Verdict Database Intermediate", Key("db-inter", "tc26-256-a"), {0x7A, 0xA2});
            s.ca = true;
            s.key_usage = key_usage_key_cert_sign;
            return s;
        }());
        Issue("db-under-inter",
              DatabaseSigner("db-inter-no-crl", "Verdict Database Signer Under Intermediate", Key("db", ""),
                             {0x7A, 0xA3}));
        Issue("db-under-no-crl", DatabaseSigner("root-no-crl", "Verdict Database Signer Under No CRL Root",
                                                Key("db", ""), {0x7A, 0xA4}));
        // The database signer and the time stamper of a second hierarchy, the 512-bit root's.
        Issue("db-under512",
              DatabaseSigner("root512", "Verdict Database Signer Under 512", Key("db", ""), {0x7A, 0xA5}));
        Issue("tsa-under512", Tsa("root512", "Verdict TSA Under 512", tsa, {0x7A, 0x99}));

        // Chains of 9 and 10 carried intermediates.
        std::string above = "root";
        // Each pass hangs a new intermediate below the previous one: chain1 is under "root",
        // chain2 under chain1, and so on to chain10. Serials end in 0xB0 + i, so chain1 has 0xB1
        // and chain10 has 0xBA.
        for (int i = 1; i <= 10; ++i) {
            const std::string id = "chain" + std::to_string(i);
            Issue(id, Intermediate(above, "Verdict Chain " + std::to_string(i), Key(id, "tc26-256-a"),
                                   {0x7A, static_cast<std::uint8_t>(0xB0 + i)}));
            above = id;
        }
        Issue("leaf-chain9", Leaf("chain9", "Verdict Leaf Chain 9", leaf, {0x7A, 0xC9}));
        Issue("leaf-chain10", Leaf("chain10", "Verdict Leaf Chain 10", leaf, {0x7A, 0xCA}));
    }

    // Signatures.

    SignerSpec Signer(const std::string& signer, const std::string& tsa = "tsa",
                      std::vector<std::string> tsa_chain = {}) {
        // Describes a signer and its time-stamp token, both by issued id. The spec points to the
        // identities in m_ids and does not own them. Callers may alter the result to bring in a
        // defect.
        SignerSpec s;
        s.signer = &Id(signer);
        s.token.signer = &Id(tsa);
        s.token.signing_time = signing_time;
        // The stamper's own certificate must stay first, since WritePems treats the entries after
        // it as the rest of the chain.
        s.token.certificates = {Id(tsa).certificate};
        for (const std::string& c : tsa_chain)
            s.token.certificates.push_back(Id(c).certificate);
        return s;
    }

    std::vector<Bytes> Certificates(const std::vector<std::string>& ids) const {
        std::vector<Bytes> out;
        for (const std::string& id : ids)
            out.push_back(Id(id).certificate);
        return out;
    }

    // The SignedData of an embedded signature over the digest before the block.
    static Bytes EmbeddedSignedData(const Bytes& digest, std::vector<SignerSpec> signers,
                                    std::vector<Bytes> certificates,
                                    const std::function<void(SignedDataSpec&)>& change = {}) {
        // The content is a hash container holding a 256-bit digest. The signers can use another
        // digest size for their own part, as "signer512" does.
        SignedDataSpec sd;
        sd.content_type = MakerOid("3.3");
        sd.content = HashContainer(256, digest);
        sd.certificates = std::move(certificates);
        sd.signers = std::move(signers);
        // Runs last, so a case can override any field set above before the SignedData is built.
        if (change)
            change(sd);
        return SignedData(sd);
    }

    // Writes the certificates of a case beside its object as PEM: the signer, the other carried
    // ones, the stamper and the rest of its chain. The signer is told apart by comparing
    // certificate bytes, so a carried root ends up in the untrusted file. A list with nothing in
    // it gets no file.
    void WritePems(const std::string& name, const SignerSpec& s, const std::vector<Bytes>& carried) {
        const fs::path base = m_folder / "cms" / name;
        std::vector<Bytes> untrusted;
        for (const Bytes& c : carried)
            if (c != s.signer->certificate)
                untrusted.push_back(c);
        WriteFile(base.string() + ".leaf.pem", Text(Pem({s.signer->certificate})));
        if (!untrusted.empty())
            WriteFile(base.string() + ".untrusted.pem", Text(Pem(untrusted)));
        std::vector<Bytes> tsa_untrusted(s.token.certificates.begin() + 1, s.token.certificates.end());
        WriteFile(base.string() + ".tsa-leaf.pem", Text(Pem({s.token.signer->certificate})));
        if (!tsa_untrusted.empty())
            WriteFile(base.string() + ".tsa-untrusted.pem", Text(Pem(tsa_untrusted)));
    }

    // `content` followed by a block whose SignedData signs the digest of `digested` (the content unless
    // given).
    void Signed(const std::string& name, const Bytes& content, const SignerSpec& signer,
                const std::vector<std::string>& carried,
                const std::function<void(SignedDataSpec&)>& change = {}, const Bytes* digested = nullptr) {
        // Digest and content can be given separately: the digest comes from `digested` when set,
        // while the file holds `content` in either case. That serves both a mismatch on purpose
        // ("wrong-digest") and formats whose digest skips some fields ("pe32").
        const std::vector<Bytes> certificates = Certificates(carried);
        const Bytes sd =
            EmbeddedSignedData(Streebog(256, digested ? *digested : content), {signer}, certificates, change);
        WriteFile(m_folder / "cms" / (name + ".bin"), Concat({content, Block(EmbeddedPayload({sd}))}));
        WritePems(name, signer, certificates);
    }

    // The seed rises with each call, so two calls differ even for the same name; a caller that
    // needs the bytes twice must keep them. The first call uses seed 1001. Adding a call in the
    // middle changes the filler of the objects made after it.
    Bytes Content(const std::string& name) {
        return Concat({Text("object " + name + "\n"), Filler(3000, ++m_seed)});
    }

    // The usual case: signed by "leaf", with "leaf" and "inter" carried. One hook alters the
    // signer or its token, the other the SignedData. The carried list is fixed, so cases that need
    // other certificates call Signed directly.
    void Standard(const std::string& name, const std::function<void(SignerSpec&)>& change_signer = {},
                  const std::function<void(SignedDataSpec&)>& change = {}) {
        SignerSpec s = Signer("leaf");
        if (change_signer)
            change_signer(s);
        Signed(name, Content(name), s, {"leaf", "inter"}, change);
    }

    void WriteObjects() {
        Standard("good");
        Signed("root512", Content("root512"), Signer("leaf-under512"), {"leaf-under512", "inter512"});
        // Replaces the whole signer spec, because the token's signer and its certificate list have
        // to change together.
        Standard("tsa512", [&](SignerSpec& s) { s = Signer("leaf", "tsa512"); });
        {
            SignerSpec s = Signer("leaf512");
            // The signer uses a 512-bit digest while the hash container keeps its 256-bit one, so
            // the algorithm list of the SignedData must be set to 512 to match the signer.
            s.digest_bits = 512;
            Signed("signer512", Content("signer512"), s, {"leaf512", "inter"},
                   [](SignedDataSpec& sd) { sd.digest_algorithms = {512}; });
        }
        Standard("null-parameters", {},
                 [](SignedDataSpec& sd) { sd.digest_algorithm_null_parameters = true; });
        Standard("issuer-serial", [](SignerSpec& s) { s.issuer_and_serial = true; });
        Signed("carried-root", Content("carried-root"), Signer("leaf"), {"leaf", "inter", "root"});
        Standard("no-token", [](SignerSpec& s) { s.no_token = true; });
        Standard("two-signer-token", [](SignerSpec& s) { s.token.two_signers = true; });
        Standard("wrong-imprint", [](SignerSpec& s) { s.token.wrong_imprint = true; });
        Standard("two-message-digests", [](SignerSpec& s) { s.two_message_digests = true; });
        Standard("wrong-message-digest", [](SignerSpec& s) { s.wrong_message_digest = true; });
        Standard("no-content-type", [](SignerSpec& s) { s.no_content_type = true; });
        Standard("bad-signature", [](SignerSpec& s) { s.bad_signature = true; });
        {
            // The signature itself is sound but covers the content plus one "x", while the file
            // holds the content without it.
            const Bytes content = Content("wrong-digest");
            const Bytes other = Concat({content, Text("x")});
            Signed("wrong-digest", content, Signer("leaf"), {"leaf", "inter"}, {}, &other);
        }
        Signed("bad-link", Content("bad-link"), Signer("leaf"), {"leaf", "inter-bad-link"});
        // Ten certificates carried: the leaf and nine intermediates, chain9 down to chain1. The
        // next case carries eleven, so the pair sits on both sides of a limit on chain length.
        Signed("chain10", Content("chain10"), Signer("leaf-chain9"),
               {"leaf-chain9", "chain9", "chain8", "chain7", "chain6", "chain5", "chain4", "chain3", "chain2",
                "chain1"});
        Signed("chain11", Content("chain11"), Signer("leaf-chain10"),
               {"leaf-chain10", "chain10", "chain9", "chain8", "chain7", "chain6", "chain5", "chain4",
                "chain3", "chain2", "chain1"});
        for (const char* variant :
             {"revoked", "revoked-later", "expired", "not-yet-valid", "no-key-usage", "no-digital-signature",
              "no-eku", "eku-server-auth", "eku-any", "no-purposes", "purpose-outside", "cert-sign-no-bc",
              "critical-unknown", "issuer-name"}) {
            // Object and certificate share the id, so the name of a file tells which certificate
            // signed it.
            const std::string id = std::string("leaf-") + variant;
            Signed(id, Content(id), Signer(id), {id, "inter"});
        }
        for (const char* variant : {"no-key-usage", "no-cert-sign", "eku-stamp", "no-purposes", "not-ca",
                                    "under-eku-stamp", "under-path0"}) {
            // The signer is the plain "leaf" each time; the carried intermediate is what varies.
            const std::string id = std::string("inter-") + variant;
            Signed(id, Content(id), Signer("leaf"), {"leaf", id});
        }
        Standard("tsa-no-eku", [&](SignerSpec& s) { s = Signer("leaf", "tsa-no-eku"); });
        Standard("tsa-eku-code", [&](SignerSpec& s) { s = Signer("leaf", "tsa-eku-code"); });
        Standard("tsa-inter-no-eku",
                 [&](SignerSpec& s) { s = Signer("leaf", "tsa-under-inter", {"tsa-inter"}); });
        Standard("tsa-root-eku", [&](SignerSpec& s) { s = Signer("leaf", "tsa-under-eku-code"); });
        Standard("tsa-inter-no-purposes",
                 [&](SignerSpec& s) { s = Signer("leaf", "tsa-under-purposes", {"tsa-inter-purposes"}); });
        {
            // Two SignedDatas: the first one's digest does not match, the second is trusted.
            const Bytes content = Content("two-signed-datas");
            const Bytes digest = Streebog(256, content);
            const std::vector<Bytes> carried = Certificates({"leaf", "inter"});
            const Bytes first =
                EmbeddedSignedData(Streebog(256, Concat({content, Text("x")})), {Signer("leaf")}, carried);
            const Bytes second = EmbeddedSignedData(digest, {Signer("leaf")}, carried);
            WriteFile(m_folder / "cms" / "two-signed-datas.bin",
                      Concat({content, Block(EmbeddedPayload({first, second}))}));
            // Two signer infos in one SignedData, both trusted: the walk stops after the first.
            const Bytes both = Content("two-signers");
            const Bytes sd = EmbeddedSignedData(Streebog(256, both), {Signer("leaf"), Signer("leaf-eku-any")},
                                                Certificates({"leaf", "leaf-eku-any", "inter"}));
            WriteFile(m_folder / "cms" / "two-signers.bin", Concat({both, Block(EmbeddedPayload({sd}))}));
        }
        {
            const Bytes content = Content("revoked-signature");
            // Kept for WriteRevocation, which revokes this one signature by its digest. The
            // signer's certificate is the ordinary "leaf" and stays unrevoked, so "good" is not
            // affected.
            m_revoked_signature_digest = Streebog(256, content);
            Signed("revoked-signature", content, Signer("leaf"), {"leaf", "inter"});
        }
        {
            // Signed with additional content: the digest is H(H(content) || A).
            const Bytes content = Content("additional");
            const Bytes mixed = Concat({Streebog(256, content), Text(additional_text)});
            const std::vector<Bytes> carried = Certificates({"leaf", "inter"});
            const Bytes sd = EmbeddedSignedData(Streebog(256, mixed), {Signer("leaf")}, carried);
            WriteFile(m_folder / "cms" / "additional.bin", Concat({content, Block(EmbeddedPayload({sd}))}));
        }
        {
            // A PE image: its digest reads the CheckSum and the certificate-table entry as zeros.
            PeOptions o;
            // Neither field is zero here, so a verifier that digests them as they stand gets a
            // different digest and the case fails.
            o.checksum = 0x12345678;
            o.certificate_entry = 0x1122334455667788ull;
            const Bytes image = PeImage(o);
            // This copy serves for the digest and is not written; the file keeps the values set
            // above. The fields cleared are the 4-byte CheckSum and the 8-byte certificate-table
            // entry, an address and a size of 4 bytes each.
            Bytes zeroed = image;
            for (std::uint32_t i = 0; i < 4; ++i)
                zeroed[PeChecksumOffset(o) + i] = 0;
            for (std::uint32_t i = 0; i < 8; ++i)
                zeroed[PeCertificateEntryOffset(o) + i] = 0;
            Signed("pe32", image, Signer("leaf"), {"leaf", "inter"}, {}, &zeroed);
        }
        // Unsigned objects and the catalogs' objects.
        WriteFile(m_folder / "cms" / "unsigned.bin", Content("unsigned"));
        // These objects have no signature of their own, so a verdict on them has to come from a
        // catalog. Their digests are recorded under the names that WriteCatalogs looks up.
        for (const char* name : {"catalog-only", "catalog-revoked", "catalog-null-set", "catalog-purpose"}) {
            const Bytes object = Content(name);
            m_catalog_digests[name] = Streebog(256, object);
            WriteFile(m_folder / "cms" / (std::string(name) + ".bin"), object);
        }
        {
            // A valid block whose payload is no CMS: the embedded signature is malformed.
            const Bytes object = Concat({Content("damaged-block"), Block(Text("no signature in here"))});
            // The digest takes in the block too, so the catalog vouches for the whole file as it
            // lies on disk, unlike an embedded signature, which covers the bytes before the block.
            m_catalog_digests["damaged-block"] = Streebog(256, object);
            WriteFile(m_folder / "cms" / "damaged-block.bin", object);
        }
        // "good" has a sound embedded signature and is listed in the catalogs as well. The whole
        // file is read back because the catalog digest includes the block that Signed appended.
        m_catalog_digests["good"] = Streebog(256, ReadBack("good"));
    }

    Bytes ReadBack(const std::string& name) const {
        // Reads an object written earlier in the run. A file that cannot be opened gives empty
        // bytes, so the object must have been written before this call.
        std::ifstream in(m_folder / "cms" / (name + ".bin"), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteCatalogs() {
        // Builds the same two hash sets for each catalog, so the two catalogs differ in their
        // signer and its certificate. The second set has 0 bits and holds one digest, that of
        // "catalog-null-set".
        auto catalog = [&](const std::string& name, const std::string& signer) {
            CatalogHashSet set;
            for (const char* object :
                 {"catalog-only", "catalog-revoked", "catalog-purpose", "damaged-block", "good"})
                set.digests.push_back({m_catalog_digests.at(object), {}});
            // Relies on "catalog-only" being first in the list above; reordering the list would
            // attach this file name to another digest.
            set.digests[0].attributes = {{MakerOid("9.2"), Utf8("catalog-only.bin")}};
            CatalogHashSet null_set;
            null_set.bits = 0;
            null_set.digests.push_back({m_catalog_digests.at("catalog-null-set"), {}});
            SignedDataSpec sd;
            sd.content_type = MakerOid("3.2");
            sd.content = CatalogContent({set, null_set});
            sd.certificates = Certificates({signer, "inter"});
            sd.signers = {Signer(signer)};
            // A catalog is a bare ContentInfo. It is not wrapped in a block, as the embedded
            // signatures are.
            WriteFile(m_folder / "catalogs" / (name + ".cat"), ContentInfo(oid_signed_data, SignedData(sd)));
        };
        catalog("good", "leaf");
        catalog("untrusted", "leaf-catalog-expired");
        // WriteRevocation pairs this serial with the digest of "catalog-revoked", so it must be
        // that of the signer of the good catalog.
        m_catalog_signer_serial = Id("leaf").serial;
    }

    // A database followed by its own embedded signature block, signed in the database signer's usage.
    Bytes SignedDatabase(const DatabaseSpec& spec, const std::string& signer,
                         const std::string& tsa = "tsa") {
        // The signer's certificate is the one certificate carried, so the signer has to come
        // directly from a root. A signer below an intermediate needs that certificate too, which
        // is why "db-inter-no-crl" is put together by hand.
        const Bytes data = Database(spec);
        const Bytes sd =
            EmbeddedSignedData(Streebog(256, data), {Signer(signer, tsa)}, Certificates({signer}));
        return Concat({data, Block(EmbeddedPayload({sd}))});
    }

    void WriteRevocation() {
        // Must be the same moment as signing_time. The revocation times below are set relative to
        // it, so changing one without the other shifts which certificates count as revoked.
        const std::uint64_t t = Ticks(2025, 6, 1, 12, 0, 0);
        DatabaseSpec r;
        // A database names its hierarchy by the serial of the root.
        r.hierarchy_id = Id("root").serial;
        r.issue_time = Ticks(2025, 5, 1, 0, 0, 0);
        // The first two entries test the edge: revoked one second after signing, and at exactly
        // the signing time. The last two match no certificate issued here and are 3 bytes and 1
        // byte long, so the database holds serials of several lengths.
        r.serials = {
            {Id("leaf-revoked-later").serial, t + tick_second}, // revoked one second after signing
            {Id("leaf-revoked").serial, t},                     // revoked at the signing time
            {{0x01, 0x02, 0x03}, t - tick_second},
            {{0x09}, t},
        };
        // Each entry pairs a digest with the serial of a signer. The first two hit
        // "revoked-signature" and "catalog-revoked", with 32-byte digests; the third has a 64-byte
        // digest and matches nothing made here.
        r.signatures = {
            {1, m_revoked_signature_digest, Id("leaf").serial},
            {1, m_catalog_digests.at("catalog-revoked"), m_catalog_signer_serial},
            {2, Bytes(64, 0x44), {0x01}},
        };
        const Bytes good = SignedDatabase(r, "db");
        DatabaseSpec unsorted = r;
        unsorted.unsorted = true; // the revoked serial after a larger key of its length
        const Bytes shuffled = SignedDatabase(unsorted, "db");
        // No root here has the serial 99 99, and the next database is given no hierarchy at all.
        // Both list "leaf" as revoked at the signing time, so applying either by mistake would
        // change the verdict on the standard objects.
        DatabaseSpec foreign;
        foreign.hierarchy_id = {0x99, 0x99};
        foreign.serials = {{Id("leaf").serial, t}};
        DatabaseSpec no_id;
        no_id.serials = {{Id("leaf").serial, t}};

        const fs::path dir = m_folder / "revocation";
        WriteFile(dir / "db-good.db", good);
        WriteFile(dir / "db-unsorted.db", shuffled);
        WriteFile(dir / "db-signer-no-crl.db", SignedDatabase(r, "db-no-crl"));
        WriteFile(dir / "db-inter-no-crl.db", [&] {
            const Bytes data = Database(r);
            const Bytes sd = EmbeddedSignedData(Streebog(256, data), {Signer("db-under-inter")},
                                                Certificates({"db-under-inter", "db-inter-no-crl"}));
            return Concat({data, Block(EmbeddedPayload({sd}))});
        }());
        {
            // Signer, time stamper and hierarchy id all move to the root without cRLSign, so the
            // database is consistent in itself and the root's key usage is what remains to be
            // judged.
            DatabaseSpec no_crl = r;
            no_crl.hierarchy_id = Id("root-no-crl").serial;
            WriteFile(dir / "db-root-no-crl.db",
                      SignedDatabase(no_crl, "db-under-no-crl", "tsa-under-no-crl"));
        }
        WriteFile(dir / "good.rdb", Container(std::vector<Bytes>{good}));
        WriteFile(dir / "unsorted.rdb", Container(std::vector<Bytes>{shuffled}));
        // The same database twice, byte for byte, so one hierarchy appears two times in a
        // container.
        WriteFile(dir / "duplicate.rdb", Container(std::vector<Bytes>{good, good}));
        WriteFile(dir / "untrusted.rdb", Container(std::vector<Bytes>{SignedDatabase(r, "db-no-crl")}));
        WriteFile(dir / "empty.rdb", Container(std::vector<Bytes>{}));
        // The same database issued a month earlier and two weeks later (the replacement order of the
        // revocation container provider).
        const std::pair<const char*, std::uint64_t> reissued[] = {{"older.rdb", Ticks(2025, 4, 1, 0, 0, 0)},
                                                                  {"newer.rdb", Ticks(2025, 5, 15, 0, 0, 0)}};
        for (const auto& [name, issued] : reissued) {
            DatabaseSpec other = r;
            other.issue_time = issued;
            WriteFile(dir / name, Container(std::vector<Bytes>{SignedDatabase(other, "db")}));
        }
        {
            // A database whose signature is good but whose sections do not load.
            DatabaseSpec broken = r;
            broken.group_count = 100;
            WriteFile(dir / "broken-layout.rdb", Container(std::vector<Bytes>{SignedDatabase(broken, "db")}));
            DatabaseSpec not_a_database = r;
            not_a_database.magic = 0x54524443;
            // Goes in without a signature block, unlike the databases in the other containers.
            WriteFile(dir / "not-a-database.rdb", Container(std::vector<Bytes>{Database(not_a_database)}));
        }
        {
            // The root's database beside one of the 512-bit root's hierarchy.
            DatabaseSpec second;
            second.hierarchy_id = Id("root512").serial;
            second.issue_time = r.issue_time;
            second.serials = {{{0x01, 0x02}, t}};
            WriteFile(
                dir / "two-hierarchies.rdb",
                Container(std::vector<Bytes>{good, SignedDatabase(second, "db-under512", "tsa-under512")}));
            // A database whose size field takes in the first byte of its signature block: the
            // signature is good, that byte was never signed.
            DatabaseSpec past = r;
            // For a database of N bytes the field says N + 1, and byte N + 1 is the first byte of
            // the appended block.
            past.size = static_cast<std::uint32_t>(Database(r).size() + 1);
            WriteFile(dir / "size-past-signed.rdb",
                      Container(std::vector<Bytes>{SignedDatabase(past, "db")}));
        }
        WriteFile(dir / "foreign.rdb",
                  Container(std::vector<Bytes>{SignedDatabase(foreign, "db"), SignedDatabase(no_id, "db")}));
    }

    fs::path m_folder;
    std::map<std::string, GostKey> m_templates;
    // Indexed by the plain name, without the "v-" prefix. Identities and certificate specs point
    // into this map.
    std::map<std::string, GostKey> m_keys;
    std::map<std::string, Identity> m_ids;
    // Filled by WriteObjects, with digests of whole files as they are on disk, and read by the two
    // steps after it.
    std::map<std::string, Bytes> m_catalog_digests;
    Bytes m_revoked_signature_digest;
    Bytes m_catalog_signer_serial;
    std::uint32_t m_seed = 1000;
};

} // namespace

// The constructor makes the folders and Run fills them. An existing tree is overwritten file by
// file, and files that no longer belong to the set are not removed.
void WriteVerdictFixtures(const std::string& folder) {
    Writer(folder).Run();
}

// Needs a tree made by WriteVerdictFixtures, since iterating over a missing folder throws.
// Catalogs join the objects in "cms"; their extensions differ, so good.bin and good.cat do not
// overwrite each other.
void WriteVerdictSeeds(const std::string& folder, const std::string& seeds) {
    const fs::path from(folder), to(seeds);
    auto copy = [&](const char* source, const char* extension, const char* target) {
        fs::create_directories(to / target);
        // The extension test leaves out the PEM files beside the objects. The size limit is
        // strict: a file of 65535 bytes is copied, one of 65536 is not.
        for (const auto& entry : fs::directory_iterator(from / source))
            if (entry.path().extension() == extension && fs::file_size(entry.path()) < 64 * 1024)
                fs::copy_file(entry.path(), to / target / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
    };
    copy("cms", ".bin", "cms");
    copy("catalogs", ".cat", "cms");
    copy("revocation", ".db", "revocation");
    copy("revocation", ".rdb", "revocation");
}

} // namespace tvs_fixture
