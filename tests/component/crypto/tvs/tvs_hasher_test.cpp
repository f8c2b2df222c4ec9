/*
 * Takes the GOST R 34.11-2012 hasher through its life: create, update, finalise, reset, snapshot,
 * clone and free. Digests are held against the RFC 6986 examples and against the openssl command
 * with the gost engine, and the Digest helper then supplies the expected values for the remaining
 * tests. A hasher can only be created while the library is initialised, which is why a
 * LibraryScope comes first. It is started from creation until it is finalised, and takes data
 * again only after a reset.
 */
#include "tvs/tvs_hasher.h"

#include "openssl_signer.h"
#include "tvs/tvs_alloc.h"
#include "tvs_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>

namespace {

using tvs_test::Bytes;
using tvs_test::Hex;
using tvs_test::LibraryScope;
using tvs_test::ToHex;

// Lets unique_ptr release hashers through the library. The result code of the release is dropped,
// and unique_ptr does not call this for a null pointer.
struct HasherDeleter {
    void operator()(TvsHasher* h) const { TvsFreeHasher(h); }
};
using Hasher = std::unique_ptr<TvsHasher, HasherDeleter>;

// A failed creation is recorded but does not end the test, so the caller goes on with whatever
// pointer the call left.
Hasher Make(TvsHashAlgorithm algorithm) {
    TvsHasher* h = nullptr;
    EXPECT_EQ(TvsCreateHasher(algorithm, &h), 0);
    return Hasher(h);
}

// Hashes the data in one update when piece is 0, otherwise in steps of that many bytes with a
// shorter last one. For empty data the first way makes one update of length zero and the second
// makes none, so both cases get covered.
Bytes Digest(TvsHashAlgorithm algorithm, const Bytes& data, std::size_t piece = 0) {
    Hasher h = Make(algorithm);
    if (piece == 0) {
        EXPECT_EQ(TvsUpdateHasher(h.get(), data.data(), data.size()), 0);
    } else {
        for (std::size_t at = 0; at < data.size(); at += piece)
            EXPECT_EQ(TvsUpdateHasher(h.get(), data.data() + at, std::min(piece, data.size() - at)), 0);
    }
    // Finalising demands the exact digest length, so the buffer is sized from the hasher itself.
    Bytes out(TvsGetHasherDigestLength(h.get()));
    EXPECT_EQ(TvsFinalizeHasher(h.get(), out.data(), static_cast<std::uint32_t>(out.size())), 0);
    return out;
}

// RFC 6986: M1 is 63 ASCII digits, M2 the 72-byte text of its second example.
const Bytes m1 = tvs_test::Text("012345678901234567890123456789012345678901234567890123456789012");
const Bytes m2 =
    Hex("d1e520e2e5f2f0e82c20d1f2f0e8e1eee6e820e2edf3f6e82c20e2e5fef2fa20f120eceef0ff20f1f2f0e5ebe0ece820"
        "ede020f5f0e0e1f0fbff20efebfaeafb20c8e3eef0e5e2fb");

TEST(TvsHasher, StandardVectorsWholeAndInPieces) {
    LibraryScope library;
    const struct {
        const Bytes* message;
        TvsHashAlgorithm algorithm;
        const char* digest;
    } rows[] = {
        {&m1, tvsGost3411_2012_256, "9d151eefd8590b89daa6ba6cb74af9275dd051026bb149a452fd84e5e57b5500"},
        {&m2, tvsGost3411_2012_256, "9dd2fe4e90409e5da87f53976d7405b0c0cac628fc669a741d50063c557e8f50"},
        {&m1, tvsGost3411_2012_512,
         "1b54d01a4af5b9d5cc3d86d68d285462b19abc2475222f35c085122be4ba1ffa00ad30f8767b3a82"
         "384c6574f024c311e2a481332b08ef7f41797891c1646f48"},
        {&m2, tvsGost3411_2012_512,
         "1e88e62226bfca6f9994f1f2d51569e0daf8475a3b0fe61a5300eee46d961376035fe83549ada2b8"
         "620fcd7c496ce5b33f0cb9dddc2b6460143b03dabac9fb28"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(ToHex(Digest(r.algorithm, *r.message)), r.digest);
        // The hash works on 64-byte blocks, and these sizes lie around that. The 72-byte message
        // splits into 64 and 8, or into 65 and 7.
        for (std::size_t piece : {1u, 63u, 64u, 65u})
            EXPECT_EQ(ToHex(Digest(r.algorithm, *r.message, piece)), r.digest) << piece;
    }
}

TEST(TvsHasher, AgreesWithTheGostEngineOnRandomLengths) {
    LibraryScope library;
    const auto folder = std::filesystem::temp_directory_path() / ("tvs_hasher_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A fixed seed gives the same messages on every run, so a mismatch can be reproduced.
    std::mt19937 random(6986);
    std::map<std::string, Bytes> messages;
    // Indexing creates the map entry. Lengths 0 to 200 cover every remainder modulo 64 over three
    // full blocks.
    for (std::size_t n = 0; n <= 200; ++n)
        messages["m" + std::to_string(n)].resize(n);
    // One byte below, at and above 1 MiB. In pieces of 4096 the last of these leaves a final
    // update of a single byte.
    for (std::size_t n : {(1u << 20) - 1, 1u << 20, (1u << 20) + 1})
        messages["big" + std::to_string(n)].resize(n);
    std::vector<std::string> files;
    for (auto& [name, bytes] : messages) {
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        const std::string path = (folder / name).string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before openssl reads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        files.push_back(path);
    }
    for (const auto& [algorithm, md] : {std::pair{tvsGost3411_2012_256, "-md_gost12_256"},
                                        std::pair{tvsGost3411_2012_512, "-md_gost12_512"}}) {
        std::vector<std::string> command{"openssl", "dgst", "-engine", "gost", md, "-r"};
        command.insert(command.end(), files.begin(), files.end());
        Bytes output;
        tvs_fixture::Run(command, {}, &output);
        // "-r" lines: the digest in hexadecimal, a blank, "*" and the file name.
        std::istringstream lines(std::string(output.begin(), output.end()));
        std::string line;
        std::size_t checked = 0;
        while (std::getline(lines, line)) {
            const std::size_t blank = line.find(' ');
            // Skipping two characters passes the blank and the star. Only the file name is kept,
            // since that is the key in the map.
            const std::string name = std::filesystem::path(line.substr(blank + 2)).filename().string();
            // An unknown name throws here, where indexing would quietly add an empty message.
            const Bytes& message = messages.at(name);
            EXPECT_EQ(ToHex(Digest(algorithm, message)), line.substr(0, blank)) << name;
            EXPECT_EQ(ToHex(Digest(algorithm, message, 4096)), line.substr(0, blank)) << name;
            ++checked;
        }
        // Without this count, missing or empty output from openssl would pass unnoticed.
        EXPECT_EQ(checked, messages.size());
    }
    std::filesystem::remove_all(folder);
}

TEST(TvsHasher, RefusesMisuse) {
    TvsHasher* h = nullptr;
    // This has to stay ahead of the LibraryScope below, as it checks creation before the library
    // is initialised.
    EXPECT_EQ(TvsCreateHasher(tvsGost3411_2012_256, &h), tvsErrNotInitialized);
    EXPECT_EQ(TvsGetHasherDigestLength(nullptr), 0u);
    LibraryScope library;
    EXPECT_EQ(TvsCreateHasher(0, &h), tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateHasher(3, &h), tvsErrInvalidArgument);
    EXPECT_EQ(TvsCreateHasher(tvsGost3411_2012_256, nullptr), tvsErrInvalidArgument);
    Hasher h256 = Make(tvsGost3411_2012_256);
    Hasher h512 = Make(tvsGost3411_2012_512);
    EXPECT_EQ(TvsGetHasherDigestLength(h256.get()), 32u);
    EXPECT_EQ(TvsGetHasherDigestLength(h512.get()), 64u);
    EXPECT_EQ(h256->operations->algorithm(h256.get()), tvsGost3411_2012_256);
    EXPECT_EQ(h512->operations->algorithm(h512.get()), tvsGost3411_2012_512);
    std::uint8_t out[64];
    EXPECT_EQ(TvsUpdateHasher(h256.get(), nullptr, 1), tvsErrInvalidArgument);
    // A null pointer is accepted only together with length zero.
    EXPECT_EQ(TvsUpdateHasher(h256.get(), nullptr, 0), 0);
    // A buffer larger than the digest is refused too. Neither refusal stops the hasher, since the
    // correct call two lines on still succeeds.
    EXPECT_EQ(TvsFinalizeHasher(h256.get(), out, 64), tvsErrInvalidArgument);
    EXPECT_EQ(TvsFinalizeHasher(h256.get(), nullptr, 32), tvsErrInvalidArgument);
    EXPECT_EQ(TvsFinalizeHasher(h256.get(), out, 32), 0);
    EXPECT_EQ(h256->started, 0u);
    // Once finalised, the hasher refuses both more data and a second finalisation until it is
    // reset.
    EXPECT_EQ(TvsUpdateHasher(h256.get(), out, 1), tvsErrInvalidState);
    EXPECT_EQ(TvsFinalizeHasher(h256.get(), out, 32), tvsErrInvalidState);
    EXPECT_EQ(TvsResetHasher(h256.get()), 0);
    EXPECT_EQ(h256->started, 1u);
    EXPECT_EQ(TvsUpdateHasher(h256.get(), m1.data(), m1.size()), 0);
    EXPECT_EQ(TvsFinalizeHasher(h256.get(), out, 32), 0);
    // Equality with a fresh hasher's digest shows that nothing of the earlier use survives the
    // reset.
    EXPECT_EQ(ToHex(out, 32), ToHex(Digest(tvsGost3411_2012_256, m1)));
    EXPECT_EQ(TvsFreeHasher(nullptr), tvsErrInvalidArgument);
    EXPECT_EQ(TvsResetHasher(nullptr), tvsErrInvalidArgument);
}

TEST(TvsHasher, AdditionalContentSnapshotsAndClones) {
    LibraryScope library;
    const Bytes a = tvs_test::Text("additional content");
    for (TvsHashAlgorithm algorithm : {tvsGost3411_2012_256, tvsGost3411_2012_512}) {
        const Bytes d = Digest(algorithm, m1);
        Bytes d_then_a = d;
        d_then_a.insert(d_then_a.end(), a.begin(), a.end());
        // Additional content is not appended to the message. The expected value is the hash of the
        // message's digest followed by that content.
        const Bytes expected = Digest(algorithm, d_then_a);

        Hasher h = Make(algorithm);
        ASSERT_EQ(TvsUpdateHasher(h.get(), m1.data(), 10), 0);
        Bytes snapshot(d.size());
        // The snapshot is the digest of the first 10 bytes alone. The other 53 bytes of m1 are
        // added afterwards, and the final result must not show that a snapshot was taken.
        ASSERT_EQ(TvsHasherSnapshot(h.get(), snapshot.data(), static_cast<std::uint32_t>(snapshot.size())),
                  0);
        EXPECT_EQ(snapshot, Digest(algorithm, Bytes(m1.begin(), m1.begin() + 10)));
        EXPECT_EQ(h->started, 1u) << "the snapshot leaves the hasher going";
        ASSERT_EQ(TvsUpdateHasher(h.get(), m1.data() + 10, m1.size() - 10), 0);
        Bytes out(d.size());
        ASSERT_EQ(TvsFinalizeHasherWithAdditionalContent(h.get(), a.data(),
                                                         static_cast<std::uint32_t>(a.size()), out.data(),
                                                         static_cast<std::uint32_t>(out.size())),
                  0);
        EXPECT_EQ(out, expected);
        EXPECT_EQ(h->started, 0u);
        // The hasher is already stopped here, so this answer also shows that arguments are checked
        // before the state.
        EXPECT_EQ(TvsFinalizeHasherWithAdditionalContent(h.get(), nullptr, 1, out.data(),
                                                         static_cast<std::uint32_t>(out.size())),
                  tvsErrInvalidArgument);

        Bytes digest = d;
        // Works on a hasher that has been stopped, and overwrites the digest in place with the
        // hash of that digest and the content.
        ASSERT_EQ(TvsRehashWithAdditionalContent(h.get(), a.data(), static_cast<std::uint32_t>(a.size()),
                                                 digest.data(), static_cast<std::uint32_t>(digest.size())),
                  0);
        EXPECT_EQ(digest, expected);

        Hasher source = Make(algorithm);
        ASSERT_EQ(TvsUpdateHasher(source.get(), m2.data(), 5), 0);
        TvsHasher* clone = nullptr;
        ASSERT_EQ(source->operations->clone(source.get(), &clone), 0);
        // Ownership is taken at once, so a failing ASSERT further down still frees the clone. The
        // clone carries on from the 5 bytes its source had seen and gets the other 67.
        Hasher cloned(clone);
        ASSERT_EQ(TvsUpdateHasher(cloned.get(), m2.data() + 5, m2.size() - 5), 0);
        ASSERT_EQ(TvsFinalizeHasher(cloned.get(), out.data(), static_cast<std::uint32_t>(out.size())), 0);
        EXPECT_EQ(out, Digest(algorithm, m2));
    }
}

// The core's rule for a finalisation with additional content (the service layer's differs): a failing
// step stops the hasher all the same, and a wrong output length is refused before the state is looked
// at.
TEST(TvsHasher, FinalisingWithAdditionalContentStopsTheHasherAlsoWhenAStepFails) {
    LibraryScope library;
    Hasher h = Make(tvsGost3411_2012_256);
    EXPECT_EQ(TvsGetHasherAlgorithm(h.get()), tvsGost3411_2012_256);
    EXPECT_EQ(TvsGetHasherAlgorithm(nullptr), tvsHashAlgorithmInvalid);
    const TvsHasherOperations* real = h->operations;
    // A copy of the real table with only reset replaced, so that this one step fails and the
    // others behave as usual.
    TvsHasherOperations failing = *real;
    failing.reset = [](TvsHasher*) -> TvsResult { return tvsErrCryptoLib; };
    h->operations = &failing;
    std::uint8_t out[64];
    EXPECT_EQ(TvsFinalizeHasherWithAdditionalContent(h.get(), nullptr, 0, out, 32), tvsErrCryptoLib);
    // The real table must go back before the test ends: failing is destroyed before h, and the
    // hasher would be freed with a pointer to a dead table.
    h->operations = real;
    EXPECT_FALSE(TvsIsHasherStarted(h.get()));
    EXPECT_EQ(TvsFinalizeHasherWithAdditionalContent(h.get(), nullptr, 0, out, 64), tvsErrInvalidArgument);
    EXPECT_EQ(TvsFinalizeHasherWithAdditionalContent(h.get(), nullptr, 0, out, 32), tvsErrInvalidState);
}

TEST(TvsHasher, OneShotDigests) {
    LibraryScope library;
    std::uint8_t* digest = nullptr;
    std::uint32_t length = 0;
    ASSERT_EQ(
        TvsDigestOf(tvsGost3411_2012_512, m1.data(), static_cast<std::uint32_t>(m1.size()), &digest, &length),
        0);
    EXPECT_EQ(ToHex(digest, length), ToHex(Digest(tvsGost3411_2012_512, m1)));
    // The digest is allocated by the call and belongs to the caller, who releases it with TvsFree
    // after each success.
    TvsFree(digest);
    EXPECT_EQ(TvsDigestOf(5, m1.data(), 1, &digest, &length), tvsErrInvalidArgument);

    // Signed attributes are digested re-tagged as a SET OF.
    const Bytes attributes = Hex("a0 05 30 03 06 01 2a");
    // Only the first byte differs from what is hashed: the context tag a0 becomes the SET tag 31,
    // while the length 05 and the content stay as they are.
    const TvsSlice element = tvs_test::Slice(attributes);
    ASSERT_EQ(TvsDigestSignedAttributes(tvsGost3411_2012_256, &element, &digest, &length), 0);
    EXPECT_EQ(ToHex(digest, length), ToHex(Digest(tvsGost3411_2012_256, Hex("31 05 30 03 06 01 2a"))));
    TvsFree(digest);
    // Input that already has the SET tag is refused; the element must come tagged as it stands in
    // the message.
    const Bytes not_signed_attributes = Hex("31 05 30 03 06 01 2a");
    const TvsSlice wrong = tvs_test::Slice(not_signed_attributes);
    EXPECT_EQ(TvsDigestSignedAttributes(tvsGost3411_2012_256, &wrong, &digest, &length), tvsErrInvalidFormat);
    const TvsSlice empty{nullptr, 0};
    EXPECT_EQ(TvsDigestSignedAttributes(tvsGost3411_2012_256, &empty, &digest, &length), tvsErrInvalidFormat);

    // In the first row 30 0a holds 10 bytes: the identifier 06 01 2a, then a0 05 around 04 03 and
    // abc. Only the three bytes of abc are digested, without any tags. The second row has no
    // content and gives the digest of an empty message. The others are refused for an extra byte
    // inside the sequence, a second element in the wrapper, a wrong wrapper tag, and a byte after
    // the sequence.
    const struct {
        Bytes element;
        TvsResult result;
        Bytes content;
    } rows[] = {
        {Hex("30 0a 06 01 2a a0 05 04 03 61 62 63"), 0, tvs_test::Text("abc")},
        {Hex("30 03 06 01 2a"), 0, {}},
        {Hex("30 0b 06 01 2a a0 05 04 03 61 62 63 00"), tvsErrInvalidFormat, {}},
        {Hex("30 0c 06 01 2a a0 07 04 03 61 62 63 05 00"), tvsErrInvalidFormat, {}},
        {Hex("30 0a 06 01 2a a1 05 04 03 61 62 63"), tvsErrInvalidFormat, {}},
        {Hex("30 03 06 01 2a 00"), tvsErrInvalidFormat, {}},
    };
    for (const auto& r : rows) {
        const TvsSlice e = tvs_test::Slice(r.element);
        // ASSERT rather than EXPECT, because the lines below read and free a digest that exists
        // only if the call succeeded as expected.
        ASSERT_EQ(TvsDigestOfEncapsulatedContent(tvsGost3411_2012_256, &e, &digest, &length), r.result)
            << ToHex(r.element);
        if (r.result == 0) {
            EXPECT_EQ(ToHex(digest, length), ToHex(Digest(tvsGost3411_2012_256, r.content)));
            TvsFree(digest);
        }
    }
}

} // namespace
