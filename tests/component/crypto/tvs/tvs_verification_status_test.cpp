// The status collector's rules, driven entry by entry.
#include "tvs/tvs_callbacks.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_verifier.h"

#include <gtest/gtest.h>

namespace {

using namespace VerificationResultFlags;

// Holds a status record and calls its entries through the table, as a verifier would. Result works
// on a zeroed structure, so a field the collector does not write reads as 0.
struct Collector {
    TvsVerificationStatus status;
    // The initialisation sets the table pointer that t() dereferences, so no entry can be called
    // before it.
    Collector() { TvsVerificationStatusInit(&status); }
    TvsResultCallbacks* r() { return &status.callbacks; }
    const TvsResultCallbackTable& t() { return *status.callbacks.table; }
    TvsVerificationResult Result() {
        TvsVerificationResult result{};
        TvsVerificationStatusGetResult(&status, &result);
        return result;
    }
};

// Each pointer holds its own address: non-null and distinct, but with no such object behind it, so
// the entries under test may pass it around but must not read through it.
const TvsSignedData* const sd = reinterpret_cast<const TvsSignedData*>(&sd);
const TvsSignerInfo* const si = reinterpret_cast<const TvsSignerInfo*>(&si);

TEST(TvsVerificationStatus, CollectsATrustedEmbeddedSignature) {
    Collector c;
    // 100 bytes of content and 40 of container make the 140 given third; the first two come back
    // in the result.
    EXPECT_EQ(c.t().OnContentProcessed(c.r(), 100, 40, 140, 1, 32, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c.t().OnFileFormat(c.r(), tvsFileFormatPortableExecutable64), 0);
    EXPECT_EQ(c.t().IsNextSignedDataRequired(c.r()), 1);
    EXPECT_EQ(c.t().OnSignedDataStarted(c.r(), sd), 0);
    EXPECT_EQ(c.t().IsNextSignerInfoRequired(c.r()), 1);
    EXPECT_EQ(c.t().OnSignerInfoChecked(c.r(), si, 7, Trusted, Trusted | CounterSignatureUsed, Trusted), 0);
    // One trusted signer is enough: the answer changes from 1 to 0, so further signers are not
    // asked for. The same happens for signed data below.
    EXPECT_EQ(c.t().IsNextSignerInfoRequired(c.r()), 0);
    EXPECT_EQ(c.t().OnSignedDataChecked(c.r(), sd, Trusted), 0);
    EXPECT_EQ(c.t().IsNextSignedDataRequired(c.r()), 0);
    EXPECT_EQ(c.t().OnEmbeddedSignatureChecked(c.r(), 0x27), 0);
    EXPECT_EQ(c.t().OnFinalResult(c.r(), 1), 0);
    const TvsVerificationResult r = c.Result();
    EXPECT_EQ(r.flags, Signed | Trusted | Embedded | CounterSignatureUsed);
    EXPECT_EQ(r.checked_content_size, 100u);
    EXPECT_EQ(r.embedded_container_size, 40u);
    EXPECT_EQ(r.file_format, tvsFileFormatPortableExecutable64);
}

TEST(TvsVerificationStatus, RefusesInconsistentReports) {
    Collector c;
    // Trusted reported while no SignedData was counted trusted.
    EXPECT_EQ(c.t().OnEmbeddedSignatureChecked(c.r(), 0x27), tvsErrInvalidState);
    // The refused report left no trust behind, so an untrusted final result is still consistent.
    EXPECT_EQ(c.t().OnFinalResult(c.r(), 0), 0);
    EXPECT_EQ(c.t().OnSignedDataStarted(c.r(), sd), 0);
    EXPECT_EQ(c.t().OnSignerInfoChecked(c.r(), si, 0, Trusted, Trusted, Trusted), 0);
    EXPECT_EQ(c.t().OnSignedDataChecked(c.r(), sd, Trusted), 0);
    // Not trusted while one was.
    EXPECT_EQ(c.t().OnEmbeddedSignatureChecked(c.r(), 0x205), tvsErrInvalidState);
    // Once a signed data was counted trusted, only a trusted final result agrees with the record.
    EXPECT_EQ(c.t().OnFinalResult(c.r(), 0), tvsErrInvalidState);
    EXPECT_EQ(c.t().OnFinalResult(c.r(), 1), 0);
    // The reset entry clears everything.
    c.t().Reset(c.r());
    // The same call was refused before the reset, which shows that the trusted count is gone. The
    // table must survive, or no entry could be called again.
    EXPECT_EQ(c.t().OnFinalResult(c.r(), 0), 0);
    EXPECT_EQ(c.status.callbacks.table, TvsVerificationStatusTable());
}

TEST(TvsVerificationStatus, KeepsTheEarlierOfEqualRanks) {
    Collector c;
    EXPECT_EQ(c.t().OnSignedDataStarted(c.r(), sd), 0);
    EXPECT_EQ(c.t().OnSignerInfoChecked(c.r(), si, 0, 0, 0, 0x10), 0);  // signed, rank 2
    EXPECT_EQ(c.t().OnSignerInfoChecked(c.r(), si, 0, 0, 0, 0x100), 0); // rank 8: worse
    EXPECT_EQ(c.t().OnSignerInfoChecked(c.r(), si, 0, 0x80, 0, 0), 0);  // rank 2 again: the first stays
    // Had the third report replaced the first on a tie, this would no longer be 0x10.
    EXPECT_EQ(c.status.signer_info, 0x10u);
    EXPECT_EQ(c.status.signer_chain, Signed | Embedded);
}

TEST(TvsVerificationStatus, PrefersATrustedCatalogHash) {
    Collector c;
    EXPECT_EQ(c.t().OnContentProcessed(c.r(), 500, 0, 500, 1, 32, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c.t().OnEmbeddedSignatureChecked(c.r(), Signed | Embedded | MalformedContent), 0);
    const TvsCatalogEntry entry{{}, {}, nullptr, 0, Trusted, Trusted};
    EXPECT_EQ(c.t().OnHashFound(c.r(), &entry, Revoked), 0);
    // A revoked hit (rank 5) ranks above a malformed embedded signature (rank 8), without Trusted.
    EXPECT_EQ(c.Result().flags, Signed | Catalog | CounterSignatureUsed | Revoked);
    // Trust wins over the earlier revoked hit, whose Revoked flag is not carried over. Both hits
    // remain counted in catalog_hashes.
    EXPECT_EQ(c.t().OnHashFound(c.r(), &entry, Trusted), 0);
    const TvsVerificationResult r = c.Result();
    EXPECT_EQ(r.flags, Signed | Trusted | Catalog | CounterSignatureUsed);
    EXPECT_EQ(r.checked_content_size, 500u);
    EXPECT_EQ(r.embedded_container_size, 0u);
    EXPECT_EQ(c.status.catalog_hashes, 2u);
    EXPECT_EQ(c.t().OnHashFound(c.r(), nullptr, Trusted), tvsErrInvalidArgument);
}

TEST(TvsVerificationStatus, AnswersAMissingRecord) {
    Collector c;
    EXPECT_EQ(c.t().OnContentProcessed(nullptr, 0, 0, 0, 1, 32, nullptr, nullptr, nullptr, 0),
              tvsErrInvalidArgument);
    EXPECT_EQ(c.t().OnSignerInfoChecked(nullptr, si, 0, 0, 0, 0), tvsErrInvalidArgument);
    EXPECT_EQ(c.t().OnFileFormat(nullptr, 0), tvsErrInvalidArgument);
    // A question answers a missing record with 0, so nothing further is asked for, while the
    // reports above return an error.
    EXPECT_EQ(c.t().IsNextSignerInfoRequired(nullptr), 0);
    EXPECT_EQ(c.t().IsNextSignedDataRequired(nullptr), 0);
    EXPECT_EQ(c.t().OnRevocationDbLoad(c.r(), nullptr), tvsErrInvalidArgument);
    // These do nothing at all.
    EXPECT_EQ(c.t().OnVerifierCreated(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(c.t().OnContentChainIncomplete(nullptr, nullptr), 0);
    EXPECT_EQ(c.t().OnHashContainer(nullptr, nullptr), 0);
    // Nothing is compared for these two; coming back from the call with null arguments is the
    // check.
    c.t().OnRdbLoadFailed(nullptr, nullptr, nullptr, 0, 0, 0);
    c.t().Reset(nullptr);
}

} // namespace
