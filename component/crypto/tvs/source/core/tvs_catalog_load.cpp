// Loading an external signatures catalog into a verifier.
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_cms.h"
#include "tvs/tvs_content_info.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_oid.h"
#include "tvs_notify.h"
#include "tvs_signer_check.h"
#include "tvs_verify_flow.h"

#include <cstring>

namespace {

// Bytes asked for in one read, and the free room the buffer must have before it.
constexpr std::uint32_t readChunk = 65536;

// The catalog record: the content's hash sets (their digest attributes dropped) and the machine's
// accepted signers.
TvsResult BuildCatalog(const TvsCatalogContent& content, const TvsList* accepted, TvsCatalog** out) {
    auto* c = static_cast<TvsCatalog*>(TvsAllocZero(sizeof(TvsCatalog)));
    bool ok = c != nullptr;
    if (ok && content.count) {
        c->sets = static_cast<TvsCatalogHashSet*>(TvsAllocZero(content.count * sizeof(TvsCatalogHashSet)));
        ok = c->sets != nullptr;
    }
    // set_count goes up after the body even when the body failed, so a partly built set is within
    // the count when TvsCatalogFree receives the record. The digest loop counts in the same way.
    for (std::uint32_t i = 0; ok && i < content.count; ++i, ++c->set_count) {
        const TvsCatalogContentHashSet& from = content.sets[i];
        TvsCatalogHashSet& to = c->sets[i];
        to.hash = TvsHashAlgorithmOfAlgorithmIdentifier(&from.digest_algorithm);
        // An empty set keeps the null array and zero count from TvsAllocZero, so no array of zero
        // bytes is requested.
        if (from.count == 0)
            continue;
        to.digests = static_cast<TvsCatalogDigest*>(TvsAllocZero(from.count * sizeof(TvsCatalogDigest)));
        ok = to.digests != nullptr;
        for (std::uint32_t j = 0; ok && j < from.count; ++j, ++to.count) {
            TvsSlice digest;
            // The catalog outlives its input: TvsLoadSignaturesCatalogByCallback frees the bytes
            // right after the load. Each digest therefore gets its own copy.
            ok = TvsCopySlice(from.entries[j].digest, &digest);
            to.digests[j] = TvsCatalogDigest{const_cast<std::uint8_t*>(digest.data), digest.length};
        }
    }
    if (ok && accepted->count) {
        c->entries = static_cast<TvsCatalogEntry*>(TvsAllocZero(accepted->count * sizeof(TvsCatalogEntry)));
        ok = c->entries != nullptr;
    }
    for (const TvsListNode* n = TvsListFirst(accepted); ok && n != TvsListEnd(accepted); n = n->next) {
        const auto* from = static_cast<const TvsCatalogCandidate*>(n->element);
        // entry_count rises before the call fills the slot, so an entry whose filling failed is
        // counted when the record is freed.
        ok = TvsCatalogEntryFill(from->signer_serial, from->root_serial, from->purposes, from->purpose_count,
                                 from->chain, from->timestamp, &c->entries[c->entry_count++]);
    }
    if (!ok) {
        TvsCatalogFree(c);
        return tvsErrBadAlloc;
    }
    *out = c;
    return tvsOk;
}

// The larger array is filled before the old one is freed. On failure the verifier is unchanged and
// the catalog still belongs to the caller.
TvsResult AddCatalog(TvsVerifier* verifier, TvsCatalog* catalog) {
    const std::size_t n = verifier->catalog_count;
    auto* grown = static_cast<TvsCatalog**>(TvsAlloc((n + 1) * sizeof(TvsCatalog*)));
    if (!grown)
        return tvsErrBadAlloc;
    if (n)
        std::memcpy(grown, verifier->catalogs, n * sizeof(TvsCatalog*));
    grown[n] = catalog;
    TvsFree(verifier->catalogs);
    verifier->catalogs = grown;
    ++verifier->catalog_count;
    return tvsOk;
}

} // namespace

// Reads chunk by chunk until the reader reports 0 bytes. The outputs are written only on success,
// and the buffer then belongs to the caller, who frees it with TvsFree.
TvsResult TvsReadWhole(TvsReadCallback read, void* reader, std::uint64_t limit, std::uint8_t** bytes,
                       std::uint32_t* length) {
    if (!read || !bytes || !length || limit > tvsCatalogSizeLimit)
        return tvsErrInvalidArgument;
    std::uint8_t* buffer = nullptr;
    std::uint64_t capacity = 0, used = 0;
    for (;;) {
        // Room for a full chunk is made before each read, so the reader can write up to readChunk
        // bytes at the current end.
        if (!TvsGrowArray(&buffer, &capacity, used + readChunk)) {
            TvsFree(buffer);
            return tvsErrBadAlloc;
        }
        std::uint32_t got = 0;
        const TvsResult rc = read(reader, used, buffer + used, readChunk, &got);
        if (rc < 0) {
            TvsFree(buffer);
            return rc;
        }
        if (got == 0)
            break;
        // A reader that reports more than it was asked for is counted as one full chunk, which
        // keeps used within the capacity.
        used += got > readChunk ? readChunk : got;
        // Checked after each chunk, so the buffer can briefly hold more than the limit. With a
        // limit of 100000, two full chunks make 131072 and end in tvsErrInvalidSize; exactly
        // 100000 bytes pass.
        if (used > limit) {
            TvsFree(buffer);
            return tvsErrInvalidSize;
        }
    }
    // Success means at least one byte; a reader that delivers nothing is a failure.
    if (used == 0) {
        TvsFree(buffer);
        return tvsErrBadAlloc;
    }
    *bytes = buffer;
    *length = static_cast<std::uint32_t>(used);
    return tvsOk;
}

// Checks the signers first, and only then parses the signed content and attaches a catalog built
// from it. The verifier's catalog list changes in the last step, so an earlier failure adds
// nothing to it.
TvsResult TvsLoadSignaturesCatalog(TvsVerifier* verifier, const std::uint8_t* bytes, std::uint32_t length,
                                   TvsResultCallbacks* callbacks) {
    if (!verifier || !bytes || !callbacks)
        return tvsErrInvalidArgument;
    const TvsSlice all{bytes, length};
    TvsSlice type, content;
    if (AsndReadContentInfo(&all, &type, &content) != tvsParseOk ||
        !AsndBlobEqual(&type, TvsOidSignedData.data, TvsOidSignedData.length))
        return tvsErrInvalidFormat;
    TvsSignedData signed_data{};
    TvsStateMachine* machine = nullptr;
    TvsCatalogContent catalog_content{};
    TvsCatalog* catalog = nullptr;
    // Holds the addresses of the locals, so it releases whatever they hold at the moment of
    // return, including objects created after it. The signed data goes last because the state
    // machine was run over it.
    struct Release {
        TvsSignedData* signed_data;
        TvsStateMachine** machine;
        TvsCatalogContent* content;
        TvsCatalog** catalog;
        ~Release() {
            TvsCatalogFree(*catalog);
            TvsCatalogContentRelease(content);
            TvsFreeStateMachine(*machine);
            TvsSignedDataRelease(signed_data);
        }
    } release{&signed_data, &machine, &catalog_content, &catalog};

    TvsResult rc = TvsSignedDataLoad(&signed_data, &content);
    if (rc < 0)
        return rc;
    // From here the first negative result skips the remaining steps but still reaches the
    // OnFinalResult notification below.
    rc = TvsCreateCatalogStateMachine(verifier, callbacks, &machine);
    if (rc >= 0)
        rc = machine->operations->SignedDataStarted(machine, &signed_data);
    if (rc >= 0)
        rc = TvsCheckSignerInfos(machine, &signed_data);
    if (rc >= 0)
        rc = machine->operations->SignedDataChecked(machine, &signed_data, 0);
    // Checks that all pass without yielding one accepted signer are still a failure.
    if (rc >= 0 && machine->entries->count == 0)
        rc = tvsErrUntrusted;
    // Reports 1 or 0 for the signer checks alone; parsing and attaching the content come
    // afterwards and can still fail. A failed check takes precedence over a failure returned by
    // the callback.
    const TvsResult final = TvsNotify(callbacks, &TvsResultCallbackTable::OnFinalResult, rc >= 0 ? 1 : 0);
    if (rc < 0)
        return rc;
    if (final < 0)
        return final;

    TvsSlice e_type, e_content;
    if (AsndReadEncapsulatedContentInfo(&signed_data.encap_content_info, &e_type, &e_content) != tvsParseOk ||
        !AsndBlobEqual(&e_type, TvsEncapsulatedContentTypeExternalSignature.data,
                       TvsEncapsulatedContentTypeExternalSignature.length))
        return tvsErrInvalidFormat;
    const int status = TvsCatalogContentLoad(&catalog_content, &e_content);
    // Lack of memory is kept apart from malformed content, so the caller can tell the two causes.
    if (status == tvsParseOutOfMemory)
        return tvsErrBadAlloc;
    if (status != tvsParseOk)
        return tvsErrInvalidFormat;
    rc = BuildCatalog(catalog_content, machine->entries, &catalog);
    // Testing rc first matters: when BuildCatalog fails, catalog is still null. A negative
    // callback result stops the load before the catalog is attached, and the guard frees it.
    for (std::uint32_t i = 0; rc >= 0 && i < catalog->set_count; ++i)
        rc = TvsNotify(callbacks, &TvsResultCallbackTable::OnHashContainer, &catalog->sets[i]);
    if (rc >= 0)
        rc = AddCatalog(verifier, catalog);
    if (rc < 0)
        return rc;
    catalog = nullptr; // the verifier holds it now
    return tvsOk;
}

// Reads the whole catalog into a temporary buffer and loads it from there. The buffer is freed
// whether or not the load succeeds, so nothing kept by the verifier may point into it.
TvsResult TvsLoadSignaturesCatalogByCallback(TvsVerifier* verifier, TvsReadCallback read, void* reader,
                                             TvsResultCallbacks* callbacks) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    if (!verifier || !read || !callbacks || !callbacks->table)
        return tvsErrInvalidArgument;
    std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    TvsResult rc = TvsReadWhole(read, reader, tvsCatalogSizeLimit, &bytes, &length);
    if (rc < 0)
        return rc;
    rc = TvsLoadSignaturesCatalog(verifier, bytes, length, callbacks);
    TvsFree(bytes);
    return rc;
}
