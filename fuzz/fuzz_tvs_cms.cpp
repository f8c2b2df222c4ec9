// Fuzzes the CMS readers (SignedData with its signer infos and attributes, TSTInfo, the embedded hash
// container, the catalog content) with every slice checked to lie inside the input, then loads the
// input as a signatures catalog and verifies it as an object under one generated root: a result is
// trusted exactly when the collected flags say so.
#include "tvs/tvs_asn.h"
#include "tvs/tvs_cms.h"
#include "tvs/tvs_content_info.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_verifier.h"
#include "tvs_fuzz_slices.h"

#include "core/tvs_verify_flow.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

tvs_fuzz::Input input;
// Built once before the first run and then only cloned, so a catalog loaded in one run does not
// carry over into the next.
TvsVerifier* verifier = nullptr;

// Loads the slice as SignedData and walks down from the signer infos to their attributes and the
// attribute values, checking slices on the way. Bytes that do not load are no finding.
void CheckSignedData(const TvsSlice& bytes) {
    TvsSignedData sd{};
    if (TvsSignedDataLoad(&sd, &bytes) == tvsOk) {
        input.Inside(sd.encap_content_info);
        // A list ends at its own end node, not at null, so the loops compare with TvsListEnd.
        // Elements are untyped, and the list they come from decides the cast.
        for (const TvsListNode* n = TvsListFirst(sd.signer_infos); n != TvsListEnd(sd.signer_infos);
             n = n->next) {
            const auto* si = static_cast<const TvsSignerInfo*>(n->element);
            for (const TvsSlice* s : {&si->subject_key_identifier, &si->digest_algorithm.identifier,
                                      &si->signature_algorithm.parameters, &si->signed_attributes,
                                      &si->signature, &si->unsigned_attributes})
                input.Inside(*s);
            for (const TvsList* list : {si->signed_attribute_list, si->unsigned_attribute_list})
                for (const TvsListNode* a = TvsListFirst(list); a != TvsListEnd(list); a = a->next) {
                    const auto* attribute = static_cast<const TvsAttribute*>(a->element);
                    input.Inside(attribute->type);
                    for (const TvsListNode* v = TvsListFirst(attribute->values);
                         v != TvsListEnd(attribute->values); v = v->next)
                        input.Inside(*static_cast<const TvsSlice*>(v->element));
                }
        }
    }
    // Runs after a failed load too, which is why the structure starts out zeroed.
    TvsSignedDataRelease(&sd);
}

// Reports success to the set reader even when the element is not SignedData, so a refused element
// is not passed on as an error.
int CheckElement(void*, const TvsSlice* element) {
    CheckSignedData(*element);
    return tvsParseOk;
}

// Offers the same bytes to each reader in turn. A refusal by one does not stop the others, and
// output is looked at only after success, since the slices are declared without a value.
void Readers(const TvsSlice& all) {
    CheckSignedData(all);
    TvsSlice type, content;
    // The content is tried both as SignedData itself and as a set whose elements may each be
    // SignedData, so nested structures are reached as well.
    if (AsndReadContentInfo(&all, &type, &content) == tvsParseOk) {
        CheckSignedData(content);
        AsndReadSetOf(&content, CheckElement, nullptr);
    }
    TvsTimeStampInfo info{};
    if (AsndReadTstInfo(&all, &info) == tvsParseOk)
        for (const TvsSlice* s :
             {&info.policy, &info.hashed_message, &info.serial_number, &info.nonce, &info.tsa})
            input.Inside(*s);
    TvsAlgorithmIdentifier algorithm;
    TvsSlice digest, further;
    if (AsndReadEmbeddedHashContainer(&all, &algorithm, &digest, &further) == tvsParseOk) {
        input.Inside(digest);
        input.Inside(further);
    }
    TvsCatalogContent catalog{};
    if (TvsCatalogContentLoad(&catalog, &all) == tvsParseOk)
        for (std::uint32_t i = 0; i < catalog.count; ++i)
            for (std::uint32_t j = 0; j < catalog.sets[i].count; ++j)
                input.Inside(catalog.sets[i].entries[j].digest);
    // The catalog is released on both paths, like the SignedData above.
    TvsCatalogContentRelease(&catalog);
}

std::vector<std::uint8_t> ReadRoot() {
    // The environment variable takes precedence over the folder compiled in: with /x the root is
    // read from /x/pki/root.der.
    const char* folder = std::getenv("TVS_FUZZ_FIXTURES");
    const std::string path = std::string(folder ? folder : TVS_FIXTURE_DIR) + "/pki/root.der";
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> der((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened and an empty one both leave the vector empty, so this one test
    // covers both.
    if (der.empty()) {
        std::fprintf(stderr, "fuzz_tvs_cms: no root at %s (run tvs_fixture first)\n", path.c_str());
        std::abort();
    }
    return der;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TvsInitializeLibrary();
    // Static, so that the bytes the root slice points to stay in place after this function
    // returns, as the verifier is used in every later run.
    static const std::vector<std::uint8_t> root = ReadRoot();
    const TvsSlice roots[] = {{root.data(), static_cast<std::uint32_t>(root.size())}};
    TvsVerificationStatus status;
    TvsVerificationStatusInit(&status);
    TvsRevocationChecker* checker = nullptr;
    if (TvsCreateRevocationChecker(roots, 1, nullptr, 0, 0, nullptr, 0, &status.callbacks, &checker) !=
            tvsOk ||
        TvsCreateVerifier_Ex(roots, 1, checker, &status.callbacks, &verifier) != tvsOk)
        std::abort();
    // The checker is let go only after the verifier has been created with it.
    checker->operations->release(checker);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The slice and the verify call take 32-bit lengths, so a larger size would be cut by the
    // casts.
    if (size > 0xFFFFFFFF)
        return 0;
    input = tvs_fuzz::Input{data, data + size};
    const TvsSlice all{data, static_cast<std::uint32_t>(size)};
    Readers(all);

    TvsVerificationStatus status;
    TvsVerificationStatusInit(&status);
    TvsVerifier* clone = nullptr;
    if (TvsCloneVerifier(verifier, &clone) != tvsOk)
        std::abort();
    // The result is ignored on purpose: an input that is not a catalog is still verified as an
    // object below. Empty input is not offered as a catalog.
    if (size)
        TvsLoadSignaturesCatalog(clone, data, all.length, &status.callbacks);
    // Reset, so that flags collected while loading the catalog do not count towards the
    // verification result.
    TvsVerificationStatusInit(&status);
    const TvsVerificationContext context{clone, nullptr, 0, 2, &status.callbacks};
    const TvsResult rc = TvsVerifyMemory(&context, data, all.length);
    TvsVerificationResult result{};
    TvsVerificationStatusGetResult(&status, &result);
    const bool trusted = (result.flags & VerificationResultFlags::Trusted) != 0;
    // The return code and the collected flags must agree: tvsErrUntrusted with the Trusted flag
    // set aborts, and so does tvsOk without it. Besides tvsOk, only tvsErrUntrusted and
    // tvsErrBadAlloc are accepted as outcomes.
    if ((rc == tvsOk) != trusted || (rc != tvsOk && rc != tvsErrUntrusted && rc != tvsErrBadAlloc))
        std::abort();
    TvsFreeVerifier(clone);
    return 0;
}
