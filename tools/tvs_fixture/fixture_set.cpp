/*
 * Generates a folder of test inputs together with the results a reader of them should report. Keys
 * come first, because the signatures and certificates are made with them; blocks and PE images
 * follow, each group collecting its expected results in a string that is written as a table at the
 * end. The completion marker is removed before the work and written after it, so an interrupted
 * run does not look finished. Fuzz seeds are then copied from a finished set.
 */
#include "fixture_set.h"

#include "block_writer.h"
#include "certificate_writer.h"
#include "openssl_signer.h"
#include "pe_writer.h"
#include "streebog.h"
#include "verdict_fixtures.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tvs_fixture {

namespace {

// The scanner reads objects in chunks of this size: the split and spanning cases sit on its edge.
constexpr std::size_t tvsChunk = 1048576;

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteFile(path, Text(text));
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Join(std::initializer_list<Bytes> parts) {
    return Concat(parts);
}

void WriteKeysAndSignatures(const fs::path& folder, std::vector<GostKey>& keys) {
    const fs::path key_folder = folder / "keys";
    fs::create_directories(key_folder);
    // Closes the folder to other users before the first private key is written into it.
    chmod(key_folder.c_str(), 0700);
    fs::create_directories(folder / "signatures");
    std::uint32_t seed = 1;
    for (GostKey& key : keys) {
        // MakeKey fills in the key's file path and public key, so it has to run before Sign and
        // before public_key is written out below.
        MakeKey(key, key_folder.string());
        const Bytes message = Join({Text("message signed with " + key.name + "\n"), Filler(100, seed++)});
        // The hash size follows the key, since Sign rejects a digest that is not key.bits / 8
        // bytes long.
        const Bytes digest = Streebog(key.bits, message);
        const fs::path stem = folder / "signatures" / key.name;
        WriteFile(stem.string() + ".msg", message);
        WriteFile(stem.string() + ".digest", digest);
        WriteFile(stem.string() + ".key", key.public_key);
        WriteFile(stem.string() + ".sig", Sign(key, digest));
    }
}

void WriteCertificates(const fs::path& folder, const std::map<std::string, const GostKey*>& key) {
    const fs::path certs = folder / "certs";
    fs::create_directories(certs);
    // Subject and issuer names are built in one place, so that a certificate issued under a root
    // names it exactly as the root names itself.
    auto root_name = [](const std::string& set) { return "Fixture Root " + set; };
    // Each parameter set gets its own self-signed root: subject equals issuer, and the key signs
    // for itself.
    for (const auto& [set, k] : key) {
        CertificateSpec root;
        root.subject = root.issuer = root_name(set);
        root.key = root.issuer_key = k;
        root.ca = true;
        root.serial = {0x10};
        WriteFile(certs / ("root-" + set + ".der"), Certificate(root));
    }
    CertificateSpec inter;
    inter.subject = "Fixture Intermediate";
    // Issuer name and issuer key must belong to the same root. The chain mixes key sizes on
    // purpose of coverage: a 256-bit root signs a 512-bit intermediate, which signs a 256-bit
    // leaf.
    inter.issuer = root_name("cp-a");
    inter.key = key.at("tc26-512-a");
    inter.issuer_key = key.at("cp-a");
    inter.ca = true;
    inter.serial = {0x20};
    WriteFile(certs / "inter.der", Certificate(inter));
    CertificateSpec leaf;
    leaf.subject = "Fixture Leaf";
    leaf.issuer = inter.subject;
    leaf.key = key.at("tc26-256-a");
    leaf.issuer_key = inter.key;
    leaf.serial = {0x30};
    leaf.purposes = true;
    leaf.purpose_oids = {MakerOid("1.1.1")};
    // The extended key usage for code signing.
    leaf.extended_key_usages = {"1.3.6.1.5.5.7.3.3"};
    WriteFile(certs / "leaf.der", Certificate(leaf));

    // One certificate per defect, each under root-cp-a with a CryptoPro B key.
    auto defect = [&](const std::string& name, auto change) {
        // Starts from a certificate with no change applied, so that each case differs from "plain"
        // just in what its function sets.
        CertificateSpec s;
        s.subject = "Fixture " + name;
        s.issuer = root_name("cp-a");
        s.key = key.at("cp-b");
        s.issuer_key = key.at("cp-a");
        s.serial = {0x40};
        // Runs after the defaults are filled in, so a case can replace them, as "tc26-no-digest"
        // does with the key.
        change(s);
        WriteFile(certs / (name + ".der"), Certificate(s));
    };
    defect("plain", [](CertificateSpec&) {});
    defect("outer-null-parameters", [](CertificateSpec& s) { s.outer_null_parameters = true; });
    defect("outer-other-algorithm", [](CertificateSpec& s) { s.outer_other_algorithm = true; });
    defect("no-key-identifiers", [](CertificateSpec& s) { s.key_identifiers = false; });
    defect("two-subject-key-identifiers", [](CertificateSpec& s) { s.two_subject_key_identifiers = true; });
    defect("purposes", [](CertificateSpec& s) {
        s.purposes = true;
        s.purpose_oids = {MakerOid("1.1.5"), MakerOid("1.2.2")};
    });
    // Turns the purposes on without adding an identifier, in contrast to the case above.
    defect("purposes-empty", [](CertificateSpec& s) { s.purposes = true; });
    defect("usages", [](CertificateSpec& s) {
        // Code signing, time stamping and TLS server authentication, in that order.
        s.extended_key_usages = {"1.3.6.1.5.5.7.3.3", "1.3.6.1.5.5.7.3.8", "1.3.6.1.5.5.7.3.1"};
    });
    defect("critical-unknown", [](CertificateSpec& s) { s.critical_unknown_extension = true; });
    defect("bad-signature", [](CertificateSpec& s) { s.bad_signature = true; });
    defect("cp-no-digest", [](CertificateSpec& s) { s.key_digest_parameter = false; });
    defect("tc26-no-digest", [&](CertificateSpec& s) {
        s.key = key.at("tc26-256-a");
        s.key_digest_parameter = false;
    });
    // 8F has its top bit set, so as an INTEGER 8F 01 would be negative; the zero octet in front
    // keeps the serial positive and is part of the content.
    defect("serial-leading-zero", [](CertificateSpec& s) { s.serial = {0x00, 0x8F, 0x01}; });
}

void WriteBlocks(const fs::path& folder) {
    const fs::path blocks = folder / "blocks";
    fs::create_directories(blocks);
    std::string expected;
    // Writes one object and adds its row to the table. A negative offset means that no valid block
    // is expected and is printed as "-"; offset and length otherwise describe the last valid
    // block.
    auto write = [&](const std::string& name, const Bytes& object, long long offset, std::size_t length) {
        WriteFile(blocks / (name + ".bin"), object);
        expected +=
            name + "\t" + (offset < 0 ? "-" : std::to_string(offset)) + "\t" + std::to_string(length) + "\n";
    };
    const Bytes b300 = Block(Filler(300, 1));
    const Bytes b64 = Block(Filler(200, 2), BlockOptions{true});
    const Bytes b40 = Block(Filler(40, 3));
    write("content-only", Filler(3000, 4), -1, 0);
    write("one-block", b300, 0, b300.size());
    write("plain", Join({Filler(5000, 5), b300}), 5000, b300.size());
    write("base64", Join({Filler(4000, 6), b64}), 4000, b64.size());
    {
        const Bytes first = Join({Filler(1000, 7), b40, Filler(777, 8)});
        // Both blocks are valid, and the later one is expected: its offset is 1000 + the size of
        // b40 + 777.
        write("two-blocks", Join({first, b300}), static_cast<long long>(first.size()), b300.size());
    }
    {
        BlockOptions bad;
        bad.wrong_crc = true;
        const Bytes before = Join({Filler(1000, 9), Block(Filler(50, 10), bad)});
        // The damaged block comes first, so the row is met only if the search goes on past it to
        // b40.
        write("wrong-crc", Join({before, b40}), static_cast<long long>(before.size()), b40.size());
    }
    {
        BlockOptions bad;
        bad.no_trailer = true;
        // Ten bytes of filler separate the block without a trailer from the valid one, so the two
        // do not touch.
        const Bytes before = Join({Filler(1000, 11), Block(Filler(50, 12), bad), Filler(10, 13)});
        write("no-trailer", Join({before, b40}), static_cast<long long>(before.size()), b40.size());
    }
    {
        // A header with "=" inside decodes to fewer than 12 bytes.
        const Bytes object = Join({Filler(100, 14), Bytes{0x0D, 0x0A, 0x3D, 0x21}, Text("AQAALAAAAAAAAA=="),
                                   Filler(44, 15), Text("%%"), Filler(100, 16)});
        write("short-header", object, -1, 0);
    }
    {
        // The block starts at 1048574: its first two bytes end one chunk and the rest begin the
        // next.
        const Bytes before = Filler(tvsChunk - 2, 17);
        write("split-marker", Join({before, b300, Filler(10, 18)}), static_cast<long long>(before.size()),
              b300.size());
    }
    {
        const Bytes big = Block(Filler(5000, 19));
        // The block starts at 1048476, which leaves 100 bytes of it in the first chunk and the
        // remainder, over 4900 bytes, in the second.
        const Bytes before = Filler(tvsChunk - 100, 20);
        write("spanning", Join({before, big}), static_cast<long long>(before.size()), big.size());
    }
    {
        BlockOptions wrong;
        wrong.base64 = true;
        wrong.announced_length = 300; // the payload decodes to 299 bytes
        const Bytes block = Block(Filler(299, 21), wrong);
        // The row still lists this block as valid, at offset 10 right after the filler, although
        // the announced and decoded lengths differ by one.
        write("base64-wrong-length", Join({Filler(10, 22), block}), 10, block.size());
    }
    {
        // A valid block A that carries a valid block B in its payload, under a fake header C that
        // announces a payload over both: C is content, A is taken and B inside it skipped.
        const Bytes a = Block(Join({Filler(30, 23), b40, Filler(30, 24)}));
        BlockOptions fake;
        fake.wrong_crc = true;
        // 10 bytes of filler before A and 40 after it make the 50, so the announced length covers
        // C's payload exactly.
        fake.announced_length = static_cast<std::uint32_t>(a.size() + 50);
        const Bytes c = Block(Join({Filler(10, 25), a, Filler(40, 26)}), fake);
        // A begins at 90: 60 bytes of filler, 20 bytes of C ahead of its payload, then the 10
        // bytes of filler inside C. Changing one of these parts means changing the sum.
        write("nested", Join({Filler(60, 27), c, Filler(20, 28)}), 60 + 20 + 10, a.size());
    }
    {
        const Bytes object = FakeBlockObject(96 * 1024, 24, 24 * 400);
        // The expected block is the one that ends the object. Its length is taken from a block
        // built here with the same payload size, so this must stay in step with what
        // FakeBlockObject appends.
        write("fake-blocks", object, static_cast<long long>(object.size() - Block(Filler(64, 13)).size()),
              Block(Filler(64, 13)).size());
    }
    WriteText(blocks / "expected.tsv", expected);
}

void WritePeImages(const fs::path& folder) {
    const fs::path pe = folder / "pe";
    fs::create_directories(pe);
    std::string expected;
    // The format column is 1 for PE32, 2 for PE32+ and 0 for an image that should be recognised as
    // neither. The offsets are computed from the options, so format 0 rows carry them too.
    auto write = [&](const std::string& name, const PeOptions& o, int format) {
        WriteFile(pe / (name + ".bin"), PeImage(o));
        // The certificate table is the fifth data directory (index 4), so an image that declares
        // four directories has no such entry and its column is "-".
        const bool entry = o.rva_count >= 5;
        expected += name + "\t" + std::to_string(format) + "\t" + std::to_string(PeChecksumOffset(o)) + "\t" +
                    (entry ? std::to_string(PeCertificateEntryOffset(o)) : "-") + "\n";
    };
    PeOptions p32;
    write("pe32", p32, 1);
    PeOptions stamped = p32;
    // Nonzero values in the two fields, against the unstamped image with otherwise equal options.
    stamped.checksum = 0x12345678;
    stamped.certificate_entry = 0x1122334455667788ull;
    write("pe32-stamped", stamped, 1);
    PeOptions rva4 = p32;
    rva4.rva_count = 4;
    write("pe32-rva4", rva4, 1);
    PeOptions p64;
    p64.pe32_plus = true;
    write("pe64", p64, 2);
    PeOptions p64s = p64;
    p64s.checksum = 0xCAFEBABE;
    p64s.certificate_entry = 0x0102030405060708ull;
    write("pe64-stamped", p64s, 2);
    PeOptions p64short = p64;
    // PE32 headers take 4 + 20 + 224 = 248 bytes and PE32+ headers 264. The file ends at lfanew +
    // 256, past the former but 8 bytes short of the latter.
    p64short.size = p64.lfanew + 248 + 8;
    write("pe64-short", p64short, 0);
    PeOptions past = p32;
    // The header offset, 4096, lies beyond the 2048 bytes of the file.
    past.lfanew = 0x1000;
    past.size = 2048;
    write("mz-past-end", past, 0);
    WriteText(pe / "expected.tsv", expected);
}

} // namespace

void WriteFixtures(const std::string& where) {
    const fs::path folder(where);
    fs::create_directories(folder);
    // Removed before anything is rewritten: should a later step throw, the folder stays unmarked
    // and the next run makes it again.
    fs::remove(folder / "complete");
    std::vector<GostKey> keys = GostKeySets();
    WriteKeysAndSignatures(folder, keys);
    std::map<std::string, const GostKey*> by_name;
    // The map points into the vector, so keys must not grow or be moved from while by_name is in
    // use.
    for (const GostKey& k : keys)
        by_name[k.name] = &k;
    WriteCertificates(folder, by_name);
    WriteBlocks(folder);
    WritePeImages(folder);
    WriteVerdictFixtures(folder.string());
    WriteText(folder / "complete", "complete\n");
}

void WriteSeeds(const std::string& fixtures, const std::string& where) {
    const fs::path from(fixtures);
    const fs::path to(where);
    // The directories must exist before the copies below, because WriteFile does not create them.
    for (const char* target : {"der", "certificate", "signature_block"})
        fs::create_directories(to / target);
    for (const auto& entry : fs::directory_iterator(from / "certs")) {
        // Each certificate seeds two targets, once as a certificate and once as plain DER.
        const Bytes der = ReadFile(entry.path());
        WriteFile(to / "certificate" / entry.path().filename(), der);
        WriteFile(to / "der" / entry.path().filename(), der);
    }
    for (const auto& entry : fs::directory_iterator(from / "blocks")) {
        // Leaves out expected.tsv and the large objects: the two built around the chunk edge
        // exceed 1 MiB, and "fake-blocks" is asked for at 96 KiB.
        if (entry.path().extension() == ".bin" && fs::file_size(entry.path()) < 64 * 1024)
            WriteFile(to / "signature_block" / entry.path().filename(), ReadFile(entry.path()));
    }
    WriteVerdictSeeds(fixtures, where);
}

} // namespace tvs_fixture
