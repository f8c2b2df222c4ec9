// Verifier objects: creation from trusted roots, clones sharing the roots and checker, and release.
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_gost_signature.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_revocation.h"
#include "tvs_notify.h"
#include "tvs_verifier_internal.h"
#include "tvs_verify_flow.h"

#include <cstring>
#include <new>

namespace {

// TvsSlice points to const bytes because it often only refers to them. Use this just for slices
// that own their bytes, such as those made by TvsCopySlice.
void FreeBytes(const TvsSlice& slice) {
    TvsFree(const_cast<std::uint8_t*>(slice.data));
}

// The verifier that drops the count from 1 to 0 releases the roots and the one checker reference
// taken at creation. Clones took no checker reference of their own, so a single release is right
// however many there were. The wipe has to come after the destructor and before the memory is
// given back.
void ReleaseShared(TvsVerifierShared* shared) {
    if (!shared || shared->references.fetch_sub(1) != 1)
        return;
    TvsCertificateEntriesFree(shared->roots, shared->root_count);
    if (shared->checker)
        shared->checker->operations->release(shared->checker);
    shared->~TvsVerifierShared();
    TvsWipe(shared, sizeof(*shared));
    TvsFree(shared);
}

} // namespace

bool TvsCopySlice(const TvsSlice& source, TvsSlice* copy) {
    *copy = TvsSlice{};
    // An empty source gives a null pointer with length 0 and counts as success. Since the copy was
    // cleared first, a failed allocation leaves the same harmless empty slice, which cleanup code
    // can release.
    if (source.length == 0)
        return true;
    auto* bytes = static_cast<std::uint8_t*>(TvsAlloc(source.length));
    if (!bytes)
        return false;
    std::memcpy(bytes, source.data, source.length);
    *copy = TvsSlice{bytes, source.length};
    return true;
}

// The entry must arrive zeroed: the existing purpose_count is used as the loop's start, and parts
// not reached on failure have to read as null for the later release.
bool TvsCatalogEntryFill(const TvsSlice& signer_serial, const TvsSlice& root_serial, const TvsSlice* purposes,
                         std::uint32_t purpose_count, std::uint32_t chain_flags,
                         std::uint32_t timestamp_flags, TvsCatalogEntry* to) {
    to->chain_flags = chain_flags;
    to->timestamp_flags = timestamp_flags;
    if (!TvsCopySlice(signer_serial, &to->signer_serial) || !TvsCopySlice(root_serial, &to->root_serial))
        return false;
    if (purpose_count == 0)
        return true;
    to->purposes = static_cast<TvsSlice*>(TvsAllocZero(purpose_count * sizeof(TvsSlice)));
    if (!to->purposes)
        return false;
    // The count itself is the loop index, so it covers just the purposes copied so far. If the
    // third of five copies fails, purpose_count is 2 and TvsCatalogFree releases those two.
    for (; to->purpose_count < purpose_count; ++to->purpose_count)
        if (!TvsCopySlice(purposes[to->purpose_count], &to->purposes[to->purpose_count]))
            return false;
    return true;
}

// Works on half-built catalogs too, which TvsCatalogCopy relies on: each loop is bounded by the
// counts stored in the record, and the record is expected to have been zeroed when it was
// allocated.
void TvsCatalogFree(TvsCatalog* catalog) {
    if (!catalog)
        return;
    for (std::uint32_t i = 0; i < catalog->set_count; ++i) {
        for (std::uint32_t j = 0; j < catalog->sets[i].count; ++j)
            TvsFree(catalog->sets[i].digests[j].bytes);
        TvsFree(catalog->sets[i].digests);
    }
    TvsFree(catalog->sets);
    for (std::uint32_t i = 0; i < catalog->entry_count; ++i) {
        TvsCatalogEntry& e = catalog->entries[i];
        FreeBytes(e.signer_serial);
        FreeBytes(e.root_serial);
        for (std::uint32_t j = 0; j < e.purpose_count; ++j)
            FreeBytes(e.purposes[j]);
        TvsFree(e.purposes);
    }
    TvsFree(catalog->entries);
    TvsFree(catalog);
}

// The copy is built in a zeroed record with counts that grow along with it, so at any point of
// failure TvsCatalogFree can take the partial record. The caller's pointer is written only once
// the copy is complete.
TvsResult TvsCatalogCopy(const TvsCatalog* source, TvsCatalog** copy) {
    auto* c = static_cast<TvsCatalog*>(TvsAllocZero(sizeof(TvsCatalog)));
    if (!c)
        return tvsErrBadAlloc;
    bool ok = true;
    if (source->set_count) {
        c->sets =
            static_cast<TvsCatalogHashSet*>(TvsAllocZero(source->set_count * sizeof(TvsCatalogHashSet)));
        ok = c->sets != nullptr;
        // The step part of the loop runs before ok is tested again, so a set whose digests could
        // not all be copied is still counted. That is intended use of the order: its array and
        // finished digests are then found by TvsCatalogFree. The same holds for the entries
        // further down.
        for (std::uint32_t i = 0; ok && i < source->set_count; ++i, ++c->set_count) {
            const TvsCatalogHashSet& from = source->sets[i];
            TvsCatalogHashSet& to = c->sets[i];
            to.hash = from.hash;
            if (from.count == 0)
                continue;
            to.digests = static_cast<TvsCatalogDigest*>(TvsAllocZero(from.count * sizeof(TvsCatalogDigest)));
            ok = to.digests != nullptr;
            for (std::uint32_t j = 0; ok && j < from.count; ++j, ++to.count) {
                TvsSlice digest;
                ok = TvsCopySlice(TvsSlice{from.digests[j].bytes, from.digests[j].size}, &digest);
                // Stored even if the copy failed; the digest is then empty, so the slot counted
                // next holds no stray pointer.
                to.digests[j] = TvsCatalogDigest{const_cast<std::uint8_t*>(digest.data), digest.length};
            }
        }
    }
    if (ok && source->entry_count) {
        c->entries =
            static_cast<TvsCatalogEntry*>(TvsAllocZero(source->entry_count * sizeof(TvsCatalogEntry)));
        ok = c->entries != nullptr;
        for (std::uint32_t i = 0; ok && i < source->entry_count; ++i, ++c->entry_count) {
            const TvsCatalogEntry& from = source->entries[i];
            ok = TvsCatalogEntryFill(from.signer_serial, from.root_serial, from.purposes, from.purpose_count,
                                     from.chain_flags, from.timestamp_flags, &c->entries[i]);
        }
    }
    if (!ok) {
        TvsCatalogFree(c);
        return tvsErrBadAlloc;
    }
    *copy = c;
    return tvsOk;
}

// Accepts a root only if it is self-issued, has a subject key identifier, is marked as a CA and
// verifies with its own key. On any failure past the argument check the entry is released here, so
// the caller must clean up only the entries before it.
TvsResult TvsPrepareTrustedRoot(const TvsSlice* root, std::uint32_t index, TvsResultCallbacks* callbacks,
                                TvsCertificateEntry* entry) {
    if (!root || !entry)
        return tvsErrInvalidArgument;
    TvsResult rc = TvsCertificateEntryLoad(root->data, root->length, entry);
    if (rc == tvsOk) {
        const TvsCertificateRecord& r = entry->record;
        // The fields are tested before the signature, so a certificate of the wrong kind is
        // refused without the costly check.
        if (!AsndBlobEqual(&r.issuer, r.subject.data, r.subject.length) ||
            !r.subject_key_identifier.present || !r.basic_constraints.present || !r.basic_constraints.ca)
            rc = tvsErrInvalidValue;
        else
            rc = TvsVerifyCertificateSignature(&r, &r);
    }
    if (rc == tvsOk)
        return tvsOk;
    // Running out of memory says nothing about the certificate, so it is not reported as a parsing
    // failure. Everything else is, with the root's index and bytes.
    if (rc != tvsErrBadAlloc) {
        const TvsResult reported = TvsNotify(callbacks, &TvsResultCallbackTable::OnCertificateParsingFailed,
                                             index, root->data, root->length);
        (void)reported; // the root's refusal is the result
    }
    TvsCertificateEntryFree(entry);
    return rc;
}

TvsResult TvsCreateVerifier_Ex(const TvsSlice* roots, std::uint32_t count, TvsRevocationChecker* checker,
                               TvsResultCallbacks* callbacks, TvsVerifier** verifier) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    if (!roots || count == 0 || !checker || !verifier || !callbacks || !callbacks->table)
        return tvsErrInvalidArgument;
    // All three blocks are obtained before any root is loaded, so that lack of memory is dealt
    // with in one place and no prepared root needs undoing there.
    auto* v = static_cast<TvsVerifier*>(TvsAllocZero(sizeof(TvsVerifier)));
    auto* entries =
        static_cast<TvsCertificateEntry*>(TvsAllocZero(std::size_t{count} * sizeof(TvsCertificateEntry)));
    void* shared_block = TvsAllocZero(sizeof(TvsVerifierShared));
    if (!v || !entries || !shared_block) {
        TvsFree(v);
        TvsFree(entries);
        TvsFree(shared_block);
        return tvsErrBadAlloc;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        const TvsResult rc = TvsPrepareTrustedRoot(&roots[i], i, callbacks, &entries[i]);
        if (rc != tvsOk) {
            // Passing i limits the release to the roots already prepared. If root 2 is refused,
            // roots 0 and 1 are released here, while entry 2 was already cleared by
            // TvsPrepareTrustedRoot.
            TvsCertificateEntriesFree(entries, i);
            TvsFree(v);
            TvsFree(shared_block);
            return rc;
        }
    }
    // Placement new is needed to start the lifetime of the atomic count inside the raw block;
    // ReleaseShared calls the matching destructor.
    auto* shared = new (shared_block) TvsVerifierShared();
    shared->hash = tvsGost3411_2012_256;
    shared->roots = entries;
    shared->root_count = count;
    // Taken only after all the roots have passed, so the earlier failure paths have no checker
    // reference to give back.
    shared->checker = checker->operations->add_reference(checker);
    shared->references.store(1);
    // Attached before the callback runs: if the callback refuses, TvsFreeVerifier alone releases
    // the roots, the checker reference and the verifier. The caller's pointer has not been written
    // at that point.
    v->shared = shared;
    const TvsResult rc =
        TvsNotify(callbacks, &TvsResultCallbackTable::OnVerifierCreated, entries, count, checker);
    if (rc < 0) {
        TvsFreeVerifier(v);
        return rc;
    }
    *verifier = v;
    return tvsOk;
}

TvsResult TvsCloneVerifier(const TvsVerifier* source, TvsVerifier** clone) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    if (!source || !clone)
        return tvsErrInvalidArgument;
    auto* v = static_cast<TvsVerifier*>(TvsAllocZero(sizeof(TvsVerifier)));
    if (!v)
        return tvsErrBadAlloc;
    // Taken before the catalogs are copied, because the failure path goes through TvsFreeVerifier,
    // which drops one reference. Without it a failed clone would take away the source's own.
    source->shared->references.fetch_add(1);
    v->shared = source->shared;
    if (source->catalog_count) {
        v->catalogs = static_cast<TvsCatalog**>(TvsAllocZero(source->catalog_count * sizeof(TvsCatalog*)));
        // Here the count grows only after a complete copy, as the break skips the step.
        // TvsCatalogCopy has already released its partial catalog, so nothing is left in the
        // failed slot.
        for (std::uint32_t i = 0; v->catalogs && i < source->catalog_count; ++i, ++v->catalog_count) {
            if (TvsCatalogCopy(source->catalogs[i], &v->catalogs[i]) != tvsOk)
                break;
        }
        // Covers both kinds of failure: with 3 source catalogs, a missing array leaves the count
        // at 0 and a failed second copy leaves it at 1.
        if (v->catalog_count != source->catalog_count) {
            TvsFreeVerifier(v);
            return tvsErrBadAlloc;
        }
    }
    *clone = v;
    return tvsOk;
}

// Nothing is released when the library is not initialized, so verifiers have to be freed before it
// is shut down. Catalogs belong to this verifier alone, while the roots and checker live on until
// the last clone is freed.
TvsResult TvsFreeVerifier(TvsVerifier* verifier) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    if (!verifier)
        return tvsErrInvalidArgument;
    for (std::uint32_t i = 0; i < verifier->catalog_count; ++i)
        TvsCatalogFree(verifier->catalogs[i]);
    TvsFree(verifier->catalogs);
    ReleaseShared(verifier->shared);
    TvsFree(verifier);
    return tvsOk;
}
