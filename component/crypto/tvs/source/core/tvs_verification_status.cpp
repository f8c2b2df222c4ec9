// The status collector: the core's own implementation of the callbacks table. Every merge of a
// time-stamp word gives a word that is not zero CounterSignatureUsed first.
#include "tvs/tvs_callbacks.h"

#include "tvs/tvs_flags.h"
#include "tvs/tvs_verifier.h"

#include <cstring>

using namespace VerificationResultFlags;

namespace {

// The cast holds only for a record that is the leading member of a TvsVerificationStatus, so this
// table must not be attached to a record standing on its own.
TvsVerificationStatus* Status(TvsResultCallbacks* record) {
    return reinterpret_cast<TvsVerificationStatus*>(record);
}

// merge(merge(chain, time-stamp), third)
std::uint32_t Merge3(std::uint32_t chain, std::uint32_t timestamp, std::uint32_t third) {
    return TvsMergeFlags(TvsMergeFlags(chain, TvsTimestampWord(timestamp)), third);
}

// The best signed data is kept as four separate words and merged afresh at each call. A new
// candidate must therefore replace all four together, or the merge would mix two signatures.
std::uint32_t BestSignedData(const TvsVerificationStatus* s) {
    return TvsMergeFlags(Merge3(s->signed_data_chain, s->signed_data_timestamp, s->signed_data_signer),
                         s->signed_data);
}

std::uint32_t BestCatalog(const TvsVerificationStatus* s) {
    return Merge3(s->catalog_chain, s->catalog_timestamp, s->catalog_hash);
}

// A lower rank is the better one. The comparison is strict, so on a tie the result recorded first
// stays.
bool Better(std::uint32_t candidate, std::uint32_t best) {
    return TvsRankFlags(candidate) < TvsRankFlags(best);
}

// There is nothing to record, but the answer matters: a negative one would make
// TvsCreateVerifier_Ex release the new verifier and fail.
TvsResult OnVerifierCreated(TvsResultCallbacks*, const TvsCertificateEntry*, std::uint32_t,
                            TvsRevocationChecker*) {
    return tvsOk;
}

TvsResult OnRevocationCheckerCreated(TvsResultCallbacks*, const TvsRevocationCheckerEntry*, std::uint32_t) {
    return tvsOk;
}

TvsResult OnContentProcessed(TvsResultCallbacks* record, std::uint64_t checked, std::uint64_t container,
                             std::uint64_t total, TvsHashAlgorithm, std::uint32_t, const std::uint8_t*,
                             const std::uint8_t*, const std::uint8_t*, std::uint32_t) {
    if (!record)
        return tvsErrInvalidArgument;
    TvsVerificationStatus* s = Status(record);
    // All three sizes are kept as reported, because it is not yet known whether an embedded
    // signature or a catalog will decide. TvsVerificationStatusGetResult picks between them.
    s->checked_content_size = checked;
    s->embedded_container_size = container;
    s->total_size = total;
    return tvsOk;
}

TvsResult OnHashFound(TvsResultCallbacks* record, const TvsCatalogEntry* entry, std::uint32_t flags) {
    if (!record || !entry)
        return tvsErrInvalidArgument;
    TvsVerificationStatus* s = Status(record);
    // The entry's chain word gets Signed and Catalog both here and when stored, so a later
    // BestCatalog call yields the same word as this candidate.
    const std::uint32_t candidate =
        Merge3(entry->chain_flags | Signed | Catalog, entry->timestamp_flags, flags);
    if (Better(candidate, BestCatalog(s))) {
        s->catalog_chain = entry->chain_flags | Signed | Catalog;
        s->catalog_timestamp = entry->timestamp_flags;
        s->catalog_hash = flags;
    }
    // Counts each reported entry, also one that did not beat the best.
    // TvsVerificationStatusGetResult uses a count of zero to tell that the catalog words hold no
    // result.
    ++s->catalog_hashes;
    return tvsOk;
}

TvsResult OnSignerInfoStarted(TvsResultCallbacks* record, const TvsSignerInfo*) {
    return record ? tvsOk : tvsErrInvalidArgument;
}

TvsResult OnCertificateSignCheckFailure(TvsResultCallbacks* record, const TvsCertificateRecord*,
                                        const TvsCertificateRecord*) {
    return record ? tvsOk : tvsErrInvalidArgument;
}

TvsResult OnChainComplete(TvsResultCallbacks* record, const TvsList*) {
    return record ? tvsOk : tvsErrInvalidArgument;
}

TvsResult OnChainIncomplete(TvsResultCallbacks*, const TvsList*) {
    return tvsOk;
}

TvsResult OnValidatedChain(TvsResultCallbacks* record, const TvsList*, std::uint32_t) {
    return record ? tvsOk : tvsErrInvalidArgument;
}

TvsResult OnSignerInfoChecked(TvsResultCallbacks* record, const TvsSignerInfo*, std::uint64_t,
                              std::uint32_t c, std::uint32_t t, std::uint32_t si) {
    if (!record)
        return tvsErrInvalidArgument;
    TvsVerificationStatus* s = Status(record);
    // Set before the comparison and before storing, so that the kept chain word and the compared
    // one agree.
    c |= Signed | Embedded;
    // The signer counts as trusted only if the chain, time-stamp and signer words all carry
    // Trusted. One word without the bit leaves the count unchanged, whatever the merged word ranks
    // as.
    if (c & t & si & Trusted)
        ++s->trusted_signer_infos;
    const std::uint32_t candidate = TvsMergeFlags(si, TvsMergeFlags(c, TvsTimestampWord(t)));
    const std::uint32_t best =
        TvsMergeFlags(s->signer_info, TvsMergeFlags(s->signer_chain, TvsTimestampWord(s->signer_timestamp)));
    // The three words are stored unmerged and as a set. OnSignedDataChecked later copies them into
    // the signed_data fields if this signed data turns out to be the best so far.
    if (Better(candidate, best)) {
        s->signer_chain = c;
        s->signer_timestamp = t;
        s->signer_info = si;
    }
    return tvsOk;
}

// Answers 1 until a trusted signer has been counted in the current signed data, then 0. A null
// record also gives 0, not an error code.
TvsResult IsNextSignerInfoRequired(TvsResultCallbacks* record) {
    return record && Status(record)->trusted_signer_infos == 0 ? 1 : 0;
}

TvsResult OnSignedDataStarted(TvsResultCallbacks* record, const TvsSignedData*) {
    if (!record)
        return tvsErrInvalidArgument;
    TvsVerificationStatus* s = Status(record);
    // Only the state of the current signed data is cleared. The signed_data_chain,
    // signed_data_timestamp and signed_data_signer words and the trusted_signed_datas count stay,
    // since they span all signed data of one object.
    s->signer_chain = s->signer_timestamp = s->signer_info = 0;
    s->trusted_signer_infos = 0;
    s->signed_data = 0;
    return tvsOk;
}

TvsResult OnSignedDataChecked(TvsResultCallbacks* record, const TvsSignedData*, std::uint32_t a) {
    if (!record)
        return tvsErrInvalidArgument;
    TvsVerificationStatus* s = Status(record);
    // Two conditions must meet: a trusted signer was counted since OnSignedDataStarted, and the
    // word for the signed data itself carries Trusted. This count is what
    // OnEmbeddedSignatureChecked and OnFinalResult compare their verdicts with.
    if (s->trusted_signer_infos > 0 && (a & Trusted))
        ++s->trusted_signed_datas;
    // Needed when no signer was recorded, for example for malformed signed data: the chain word is
    // then still 0 from OnSignedDataStarted and would not show that an embedded signature was
    // present.
    s->signer_chain |= Signed | Embedded;
    const std::uint32_t candidate =
        TvsMergeFlags(a, Merge3(s->signer_chain, s->signer_timestamp, s->signer_info));
    // The signer words are copied because the next OnSignedDataStarted zeroes them. Without the
    // copy, a good first signature would be lost when a worse second one is processed.
    if (Better(candidate, BestSignedData(s))) {
        s->signed_data_chain = s->signer_chain;
        s->signed_data_timestamp = s->signer_timestamp;
        s->signed_data_signer = s->signer_info;
        s->signed_data = a;
    }
    return tvsOk;
}

// Answers 1 until one signed data has been counted as trusted, so that further ones are not
// checked needlessly. A null record gives 0 here too.
TvsResult IsNextSignedDataRequired(TvsResultCallbacks* record) {
    return record && Status(record)->trusted_signed_datas == 0 ? 1 : 0;
}

TvsResult OnEmbeddedSignatureChecked(TvsResultCallbacks* record, std::uint32_t flags) {
    if (!record)
        return tvsErrInvalidArgument;
    TvsVerificationStatus* s = Status(record);
    const bool trusted = (flags & Trusted) != 0;
    // The caller's verdict and the collector's own count must agree in both directions. Trusted in
    // the flags with a count of 0, or a count of 1 without Trusted, gives tvsErrInvalidState, and
    // TvsProcessContent then stops before the catalogs are tried.
    if (trusted != (s->trusted_signed_datas > 0))
        return tvsErrInvalidState;
    s->embedded_signature = flags;
    return tvsOk;
}

TvsResult OnFinalResult(TvsResultCallbacks* record, int trusted) {
    if (!record)
        return tvsErrInvalidArgument;
    // Only one direction is a contradiction here. A trusted result with no trusted signed data is
    // legitimate, because a catalog entry may have given the trust.
    return !trusted && Status(record)->trusted_signed_datas > 0 ? tvsErrInvalidState : tvsOk;
}

// The table pointer is set again along with the clearing, so the record remains usable for another
// verification.
void Reset(TvsResultCallbacks* record) {
    if (record)
        TvsVerificationStatusInit(Status(record));
}

TvsResult OnRevocationDbLoad(TvsResultCallbacks* record, const TvsRevocationDb* database) {
    return record && database ? tvsOk : tvsErrInvalidArgument;
}

TvsResult OnFileFormat(TvsResultCallbacks* record, TvsFileFormat format) {
    if (!record)
        return tvsErrInvalidArgument;
    Status(record)->file_format = format;
    return tvsOk;
}

void OnRdbLoadFailed(TvsResultCallbacks*, const char*, const std::uint8_t*, std::uint32_t, std::uint32_t,
                     TvsResult) {}

TvsResult OnCertificateParsingFailed(TvsResultCallbacks* record, std::uint32_t, const std::uint8_t*,
                                     std::uint32_t) {
    return record ? tvsOk : tvsErrInvalidArgument;
}

TvsResult OnAdditionalContent(TvsResultCallbacks* record, const std::uint8_t*, std::uint32_t,
                              TvsHashAlgorithm, std::uint32_t, const std::uint8_t*, const std::uint8_t*) {
    return record ? tvsOk : tvsErrInvalidArgument;
}

TvsResult OnHashContainer(TvsResultCallbacks*, const TvsCatalogHashSet*) {
    return tvsOk;
}

// The entries are matched to the members of TvsResultCallbackTable by position, so their order
// must follow that type. The chain handlers appear twice because they do the same work in two sets
// of slots; swapping neighbours with equal signatures would still compile.
const TvsResultCallbackTable table = {
    OnVerifierCreated,
    OnRevocationCheckerCreated,
    OnContentProcessed,
    OnHashFound,
    OnSignerInfoStarted,
    OnCertificateSignCheckFailure,
    OnChainComplete,
    OnChainIncomplete,
    OnChainComplete,
    OnChainIncomplete,
    OnValidatedChain,
    OnValidatedChain,
    OnSignerInfoChecked,
    IsNextSignerInfoRequired,
    OnSignedDataStarted,
    OnSignedDataChecked,
    IsNextSignedDataRequired,
    OnEmbeddedSignatureChecked,
    OnFinalResult,
    Reset,
    OnRevocationDbLoad,
    OnFileFormat,
    OnRdbLoadFailed,
    OnCertificateParsingFailed,
    OnAdditionalContent,
    OnHashContainer,
};

} // namespace

const TvsResultCallbackTable* TvsVerificationStatusTable() {
    return &table;
}

void TvsVerificationStatusInit(TvsVerificationStatus* status) {
    if (!status)
        return;
    std::memset(status, 0, sizeof(*status));
    // Must follow the memset, which clears the table pointer together with the results.
    status->callbacks.table = &table;
}

void TvsVerificationStatusGetResult(const TvsVerificationStatus* status, TvsVerificationResult* result) {
    if (!status || !result)
        return;
    // The word for the embedded signature as a whole is merged with that of the best signed data,
    // so a problem noted at either level can show in the result.
    const std::uint32_t embedded = TvsMergeFlags(status->embedded_signature, BestSignedData(status));
    // Without any reported entry the stored words are just zeros, so the catalog side is given as
    // 0 and not as a merged word.
    const std::uint32_t catalog = status->catalog_hashes ? BestCatalog(status) : 0;
    // On equal rank the embedded result is taken, because Better is strict.
    const std::uint32_t flags = Better(catalog, embedded) ? catalog : embedded;
    result->flags = flags;
    result->file_format = status->file_format;
    // Catalogs match the digest of the whole object, so trust from a catalog covers the signature
    // container as well. With recorded sizes of 1000 checked, 200 container and 1200 total, a
    // trusted catalog result reports 1200 and 0; every other result reports 1000 and 200.
    if ((flags & Trusted) && (flags & Catalog)) {
        result->checked_content_size = status->total_size;
        result->embedded_container_size = 0;
    } else {
        result->checked_content_size = status->checked_content_size;
        result->embedded_container_size = status->embedded_container_size;
    }
}
