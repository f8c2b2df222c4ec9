// The verification of one object: read it once through the zeroing reader while both digests are
// computed, check its embedded signature, and fall back on the loaded catalogs.
#include "tvs_verify_flow.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_cms.h"
#include "tvs/tvs_content_info.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_oid.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_signature_block.h"
#include "tvs_notify.h"
#include "tvs_signer_check.h"

#include <cstring>

using namespace VerificationResultFlags;

namespace {

// Copies the pointer and length, not the bytes, so the list is valid only as long as the buffer
// being parsed. Once appended, the copy belongs to the list; if appending fails it is freed here.
int CollectElement(void* context, const TvsSlice* element) {
    auto* copy = static_cast<TvsSlice*>(TvsAlloc(sizeof(TvsSlice)));
    if (!copy)
        return tvsParseOutOfMemory;
    *copy = *element;
    if (TvsListAppend(static_cast<TvsList*>(context), copy) != tvsOk) {
        TvsFree(copy);
        return tvsParseOutOfMemory;
    }
    return tvsParseOk;
}

// Also used on a context that is only partly set up, which is why it has to be zeroed at creation
// and the hasher is tested first.
void FreeHashContext(TvsHashContext* h) {
    if (h->hasher)
        TvsFreeHasher(h->hasher);
    TvsFree(h->digest_before_block);
    TvsFree(h->digest_whole);
    TvsFree(h->block);
}

// The catalogs of the verifier, in load order: the first hit whose entries give Trusted.
TvsResult CheckCatalogs(const TvsHashContext* h, const TvsVerificationContext* context, int* trusted) {
    const TvsVerifier* v = context->verifier;
    // Catalogs list digests of complete objects, so the digest including any signature block is
    // compared, unlike the embedded signature, which uses the one before the block.
    const TvsSlice whole{h->digest_whole, h->digest_length};
    for (std::uint32_t c = 0; c < v->catalog_count; ++c) {
        const TvsCatalog* catalog = v->catalogs[c];
        for (std::uint32_t s = 0; s < catalog->set_count; ++s) {
            const TvsCatalogHashSet& set = catalog->sets[s];
            // A digest can only be compared with one made by the same algorithm, so sets for other
            // algorithms are passed over.
            if (set.hash != h->hash)
                continue;
            for (std::uint32_t d = 0; d < set.count; ++d) {
                if (!AsndSliceEqual(whole, TvsSlice{set.digests[d].bytes, set.digests[d].size}))
                    continue;
                std::uint32_t flags = 0;
                const TvsResult rc =
                    TvsCheckCatalogEntries(context, &whole, catalog->entries, catalog->entry_count, &flags);
                if (rc < 0)
                    return rc;
                // A matching digest is not enough by itself. If none of the catalog's entries
                // gives Trusted, the search goes on with the remaining digests, sets and catalogs,
                // and trusted keeps the caller's value of 0 if all fail.
                if (flags & Trusted) {
                    *trusted = 1;
                    return tvsOk;
                }
            }
        }
    }
    return tvsOk;
}

bool ValidContext(const TvsVerificationContext* context) {
    return context && context->verifier && context->callbacks && context->callbacks->table &&
           (context->purpose || context->purpose_length == 0);
}

} // namespace

// Tries the entries in order until one is trusted, reporting each one tried through OnHashFound.
// The caller has already found the digest in the catalog; here it is only passed to the revocation
// check.
TvsResult TvsCheckCatalogEntries(const TvsVerificationContext* context, const TvsSlice* digest,
                                 const TvsCatalogEntry* entries, std::uint32_t count, std::uint32_t* flags) {
    if (!context || !digest || (!entries && count) || !flags)
        return tvsErrInvalidArgument;
    const TvsSlice requested{context->purpose, context->purpose_length};
    TvsRevocationChecker* checker = context->verifier->shared->checker;
    std::uint32_t f = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const TvsCatalogEntry& entry = entries[i];
        // Each entry starts afresh, so a revoked first entry does not taint a good second one. The
        // word returned is that of the last entry tried, or 0 for an empty list.
        f = 0;
        // With no purpose requested every entry qualifies. Otherwise one listed purpose that
        // satisfies AsndBlobHasPrefix is enough, and an entry listing none is refused.
        bool purpose_ok = requested.length == 0;
        for (std::uint32_t p = 0; !purpose_ok && p < entry.purpose_count; ++p)
            purpose_ok = AsndBlobHasPrefix(&requested, &entry.purposes[p]) != 0;
        if (!purpose_ok) {
            f = InvalidPurpose;
        } else {
            // A failed check counts as Revoked, so an entry never becomes trusted because its
            // state could not be found out. A skipped check does not set Revoked; its flag stays
            // in the word beside Trusted.
            if (checker->operations->check_entry(checker, &entry.root_serial, &entry.signer_serial,
                                                 context->verifier->shared->hash, digest, &f) < 0)
                f |= Revoked;
            if (!(f & Revoked))
                f |= Trusted;
        }
        const TvsResult rc = TvsNotify(context->callbacks, &TvsResultCallbackTable::OnHashFound, &entry, f);
        if (rc < 0)
            return rc;
        // Tested after the notification, so the callbacks also see the entry that ends the search.
        if (f & Trusted)
            break;
    }
    *flags = f;
    return tvsOk;
}

// Brackets one signed data between SignedDataStarted and SignedDataChecked. Bad content becomes
// flags and the return value stays tvsOk; a negative return is kept for failures that end the
// whole verification.
TvsResult TvsCheckEmbeddedSignedData(TvsStateMachine* m, const TvsSlice* element, const TvsSlice* digest) {
    if (!m || !element || !digest)
        return tvsErrInvalidArgument;
    TvsSignedData signed_data{};
    TvsResult rc = TvsSignedDataLoad(&signed_data, element);
    // Lack of memory is no verdict on the signature, so it ends the check before
    // SignedDataStarted. Other load errors are carried on as malformed content.
    if (rc == tvsErrBadAlloc) {
        TvsSignedDataRelease(&signed_data);
        return rc;
    }
    const bool loaded = rc == tvsOk;
    // Called even if loading failed, so that the per-signature state is reset and the later
    // SignedDataChecked does not report values left by the previous signed data.
    rc = m->operations->SignedDataStarted(m, &signed_data);
    std::uint32_t flags = 0;
    if (rc >= 0 && !loaded) {
        flags = MalformedContent;
    } else if (rc >= 0) {
        TvsSlice type, content, container_digest, further;
        TvsAlgorithmIdentifier algorithm;
        // The order of the tests matters: each read fills the values that the next test uses, and
        // the short circuit keeps them from being used after a failed read. The digest is compared
        // before the signers are checked, so a signature over other content costs no signature
        // verification.
        if (AsndReadEncapsulatedContentInfo(&signed_data.encap_content_info, &type, &content) != tvsParseOk ||
            !AsndSliceEqual(type, TvsEncapsulatedContentTypeEmbeddedSignature) ||
            AsndReadEmbeddedHashContainer(&content, &algorithm, &container_digest, &further) != tvsParseOk)
            flags = MalformedContent;
        else if (TvsHashAlgorithmOfAlgorithmIdentifier(&algorithm) != m->hash ||
                 !AsndSliceEqual(container_digest, *digest))
            flags = SignatureValueNotMatched;
        else
            rc = TvsCheckSignerInfos(m, &signed_data);
    }
    // Skipped after a negative result: a callback or internal failure stops the flow without a
    // verdict for this signed data.
    if (rc >= 0)
        rc = m->operations->SignedDataChecked(m, &signed_data, flags);
    TvsSignedDataRelease(&signed_data);
    // Positive answers from the operations are folded into tvsOk, so callers see just success or a
    // negative code.
    return rc < 0 ? rc : tvsOk;
}

// Splits the payload into its signed data elements and checks them in order until no further one
// is required. The payload must stay valid for the whole call, since the collected elements point
// into it.
TvsResult TvsCheckEmbeddedSignature(const TvsVerificationContext* context, const std::uint8_t* payload,
                                    std::uint32_t length, const TvsSlice* digest, std::uint32_t* flags) {
    if (!flags)
        return tvsErrInvalidArgument;
    TvsList* elements = nullptr;
    if (TvsListCreate(&elements, TvsFree) != tvsOk)
        return tvsErrBadAlloc;
    // Local guard for the many returns below. The machine is freed before the list, and its
    // pointer is filled in later by TvsCreateEmbeddedStateMachine.
    struct Release {
        TvsList* list;
        TvsStateMachine* machine;
        ~Release() {
            TvsFreeStateMachine(machine);
            TvsListFree(list);
        }
    } release{elements, nullptr};
    const TvsSlice bytes{payload, length};
    TvsSlice type, content;
    // A null payload is treated as malformed content, not as a wrong argument, so it yields flags
    // with tvsOk.
    int status = payload ? AsndReadContentInfo(&bytes, &type, &content) : tvsParseMalformed;
    if (status == tvsParseOk && !AsndSliceEqual(type, TvsContentTypeEmbeddedSignature))
        status = tvsParseMalformed;
    if (status == tvsParseOk)
        status = AsndReadSetOf(&content, CollectElement, elements);
    // Must come before the general test, or running out of memory would be reported as a malformed
    // signature.
    if (status == tvsParseOutOfMemory)
        return tvsErrBadAlloc;
    // Returning tvsOk lets TvsProcessContent go on to the catalogs, so an unreadable signature
    // does not rule out trust from there.
    if (status != tvsParseOk) {
        *flags = MalformedContent;
        return tvsOk;
    }
    // Tested after the parsing, so a malformed payload gives MalformedContent even when these
    // arguments are missing.
    if (!context || !context->verifier || !digest || !context->callbacks)
        return tvsErrInvalidArgument;
    const TvsSlice purpose{context->purpose, context->purpose_length};
    TvsResult rc = TvsCreateEmbeddedStateMachine(context->verifier, &purpose, digest, context->mode,
                                                 context->callbacks, &release.machine);
    if (rc < 0)
        return rc;
    TvsStateMachine* m = release.machine;
    for (TvsListNode* n = TvsListFirst(elements); n != TvsListEnd(elements); n = n->next) {
        // Asked before each element, the first included. With the status collector's rule, a
        // trusted first signed data out of three means that the other two are never looked at.
        rc = m->operations->IsNextSignedDataRequired(m);
        if (rc < 0)
            return rc;
        if (rc == 0)
            break;
        rc = TvsCheckEmbeddedSignedData(m, static_cast<const TvsSlice*>(n->element), digest);
        if (rc < 0)
            return rc;
    }
    *flags = TvsEmbeddedStateMachineVerdict(m);
    return tvsOk;
}

// Takes a scanned object to its verdict in a fixed order: additional content, sizes and digests,
// embedded signature, catalogs, final result. A negative answer from any callback ends it there
// and leaves h->trusted unset.
TvsResult TvsProcessContent(TvsHashContext* h, const TvsVerificationContext* context,
                            const TvsSlice* additional) {
    if (!h || !ValidContext(context))
        return tvsErrInvalidArgument;
    TvsResultCallbacks* callbacks = context->callbacks;
    // Without a block there is no separate digest for the part before it, so callbacks are given
    // zeros and not whatever the scan left in the buffer.
    if (!h->block)
        std::memset(h->digest_before_block, 0, h->digest_length);
    TvsResult rc = tvsOk;
    if (additional) {
        if (!additional->data && additional->length)
            return tvsErrInvalidArgument;
        // The callback comes before the rehash, so it sees the plain digests of the object;
        // OnContentProcessed below gets the ones that include the additional content.
        rc =
            TvsNotify(callbacks, &TvsResultCallbackTable::OnAdditionalContent, additional->data,
                      additional->length, h->hash, h->digest_length, h->digest_before_block, h->digest_whole);
        // The first digest is rehashed only if there is a block, which keeps it zero otherwise.
        // The whole-object digest is always rehashed, so catalog entries too have to match the
        // combination with the additional content.
        if (rc >= 0 && h->block)
            rc = TvsRehashWithAdditionalContent(h->hasher, additional->data, additional->length,
                                                h->digest_before_block, h->digest_length);
        if (rc >= 0)
            rc = TvsRehashWithAdditionalContent(h->hasher, additional->data, additional->length,
                                                h->digest_whole, h->digest_length);
        if (rc < 0)
            return rc;
    }
    rc = TvsNotify(callbacks, &TvsResultCallbackTable::OnContentProcessed, h->checked_content_size,
                   std::uint64_t{h->block_length}, h->total_size, h->hash, h->digest_length,
                   h->digest_before_block, h->digest_whole, context->purpose, context->purpose_length);
    if (rc < 0)
        return rc;
    std::uint32_t flags = 0;
    if (h->block) {
        std::uint8_t* payload = nullptr;
        std::uint32_t payload_length = 0;
        rc = TvsGetSignatureBlockPayload(h->block, h->block_length, &payload, &payload_length);
        // A damaged block is a finding about the object, not a failure of the operation, so the
        // flow continues with the catalogs.
        if (rc == tvsErrInvalidFormat) {
            flags = MalformedContent;
        } else if (rc < 0) {
            return rc;
        } else {
            // The signature cannot cover the block that holds it, so it is checked against the
            // digest taken before the block.
            const TvsSlice digest{h->digest_before_block, h->digest_length};
            rc = TvsCheckEmbeddedSignature(context, payload, payload_length, &digest, &flags);
            // Freed before the result is tested so that the error return does not leak it. The
            // list pointing into the payload was already released when the call above returned.
            TvsFree(payload);
            if (rc < 0)
                return rc;
        }
        // Reported only if a block exists. Signed and Embedded are added in the report alone, so
        // that callbacks can tell a present but untrusted signature from none.
        rc = TvsNotify(callbacks, &TvsResultCallbackTable::OnEmbeddedSignatureChecked,
                       flags | Signed | Embedded);
        if (rc < 0)
            return rc;
    }
    int trusted = (flags & Trusted) != 0;
    // Catalogs are a second chance: a trusted embedded signature makes the search needless, and an
    // object with no signature at all depends on them.
    if (!trusted) {
        rc = CheckCatalogs(h, context, &trusted);
        if (rc < 0)
            return rc;
    }
    rc = TvsNotify(callbacks, &TvsResultCallbackTable::OnFinalResult, trusted);
    if (rc < 0)
        return rc;
    // Set last, so a callback that refuses the final result also keeps the object from counting as
    // trusted.
    h->trusted = trusted;
    return tvsOk;
}

// Reads the object once, computing both digests on the way, and turns the outcome into a return
// code. The reader stays the caller's to release.
TvsResult TvsVerifyObject(const TvsVerificationContext* context, TvsReadCallback read,
                          TvsObjectReader* reader, const TvsSlice* additional, TvsFileFormat format) {
    if (!ValidContext(context) || !read || !reader)
        return tvsErrInvalidArgument;
    TvsResult rc = TvsNotify(context->callbacks, &TvsResultCallbackTable::OnFileFormat, format);
    if (rc < 0)
        return rc;
    // Zeroed so that FreeHashContext can be used from the first failed allocation on, and so that
    // trusted starts as 0.
    TvsHashContext h{};
    h.hash = context->verifier->shared->hash;
    rc = TvsCreateHasher(h.hash, &h.hasher);
    if (rc < 0)
        return rc;
    h.digest_length = TvsGetHasherDigestLength(h.hasher);
    h.digest_before_block = static_cast<std::uint8_t*>(TvsAllocZero(h.digest_length));
    h.digest_whole = static_cast<std::uint8_t*>(TvsAllocZero(h.digest_length));
    if (!h.digest_before_block || !h.digest_whole) {
        FreeHashContext(&h);
        return tvsErrBadAlloc;
    }
    std::uint64_t offset = 0;
    // The scan does the only read of the content: it finds the signature block, its offset and the
    // total size while feeding the hasher.
    rc = TvsScanSignatureBlocks(read, reader, &h.total_size, &h.block, &h.block_length, &offset, h.hasher,
                                h.digest_before_block, h.digest_whole);
    if (rc >= 0) {
        // On a result of 1 the block is dropped, so that TvsProcessContent treats the object as
        // having no embedded signature.
        if (rc == 1) {
            TvsFree(h.block);
            h.block = nullptr;
            h.block_length = 0;
        }
        // Only a result of 0 makes the offset meaningful as the end of the signed part. For a
        // total of 1200 and a block at 1000, the checked size is 1000; for any other non-negative
        // result it is 1200.
        h.checked_content_size = rc == 0 ? offset : h.total_size;
        rc = TvsProcessContent(&h, context, additional);
    }
    const int trusted = h.trusted;
    FreeHashContext(&h);
    if (rc < 0)
        return rc;
    // tvsErrUntrusted means that the verification ran to its end without finding trust. Failures
    // on the way have already been returned under their own codes.
    return trusted ? tvsOk : tvsErrUntrusted;
}

namespace {

// Verifies through a reader just created (the creation's result `rc`), then releases it.
TvsResult VerifyThrough(TvsResult rc, TvsObjectReader* reader, TvsFileFormat format,
                        const TvsVerificationContext* context, const TvsSlice* additional) {
    // If creation failed there is no reader to use or release, so the creation's error goes
    // straight back.
    if (rc < 0)
        return rc;
    rc = TvsVerifyObject(context, TvsReaderRead, reader, additional, format);
    // Released whatever the verdict, so callers must not touch the reader afterwards.
    TvsReaderFree(reader);
    return rc;
}

} // namespace

// The reader's creation determines the file format, which is then passed on to be reported first.
// A null read is refused here, before a reader is built around it.
TvsResult TvsVerifyByReader(const TvsVerificationContext* context, TvsReadCallback read, void* reader_context,
                            const TvsSlice* additional) {
    if (!read)
        return tvsErrInvalidArgument;
    TvsObjectReader* reader = nullptr;
    TvsFileFormat format = tvsFileFormatUnspecified;
    const TvsResult rc = TvsCreateCallbackReader(read, reader_context, &reader, &format);
    return VerifyThrough(rc, reader, format, context, additional);
}

// The variant for bytes already in memory, used for revocation databases. It passes no additional
// content, so the digests are used as scanned.
TvsResult TvsVerifyMemory(const TvsVerificationContext* context, const std::uint8_t* bytes,
                          std::uint32_t length) {
    TvsObjectReader* reader = nullptr;
    TvsFileFormat format = tvsFileFormatUnspecified;
    const TvsResult rc = TvsCreateMemoryReader(bytes, length, &reader, &format);
    return VerifyThrough(rc, reader, format, context, nullptr);
}

TvsResult TvsVerifyObjectByCallback_Ex(TvsVerifier* verifier, const std::uint8_t* purpose,
                                       std::uint32_t purpose_length, TvsResultCallbacks* callbacks,
                                       TvsReadCallback read, void* reader) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    // The flow reports through the callbacks unconditionally: a missing record or table is refused
    // like the other operations' missing arguments.
    if (!verifier || (!purpose && purpose_length) || !callbacks || !callbacks->table)
        return tvsErrInvalidArgument;
    // The usage given here is handed on to the state machine when an embedded signature is
    // checked; it is what sets this entry point apart from the revocation database check.
    const TvsVerificationContext context{verifier, purpose, purpose_length, tvsUsageObject, callbacks};
    return TvsVerifyByReader(&context, read, reader, nullptr);
}

TvsResult TvsVerifyObjectByCallbackWithAdditionalContent_Ex(TvsVerifier* verifier, TvsReadCallback read,
                                                            void* reader, const std::uint8_t* content,
                                                            std::uint32_t content_length,
                                                            const std::uint8_t* purpose,
                                                            std::uint32_t purpose_length,
                                                            TvsResultCallbacks* callbacks) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    if (!verifier || !callbacks || !callbacks->table || (!purpose && purpose_length))
        return tvsErrInvalidArgument;
    const TvsVerificationContext context{verifier, purpose, purpose_length, tvsUsageObject, callbacks};
    // The slice is passed even when the content is empty, so a length of 0 still causes
    // OnAdditionalContent and a rehash, unlike the plain variant, which passes null. Null content
    // with a length above 0 is refused only in TvsProcessContent, after the object has been read.
    const TvsSlice additional{content, content_length};
    return TvsVerifyByReader(&context, read, reader, &additional);
}
