// The signature check of one revocation database against the root of its hierarchy. Revocation itself
// is not checked there: a stub checker only reports every check as skipped.
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_verifier.h"
#include "tvs_verify_flow.h"

#include <atomic>
#include <new>

namespace {

// The base must stay the first member: the operations get a pointer to it and cast that back to
// StubChecker, which is valid only while both share one address.
struct StubChecker {
    TvsRevocationChecker base;
    std::atomic<std::uint32_t> references;
};

TvsRevocationChecker* AddReference(TvsRevocationChecker* checker) {
    reinterpret_cast<StubChecker*>(checker)->references.fetch_add(1);
    return checker;
}

// fetch_sub returns the count before the subtraction, so 1 means the last reference has just gone.
// The object was built by placement new in a TvsAlloc block, hence the explicit destructor call
// followed by TvsFree.
void Release(TvsRevocationChecker* checker) {
    auto* stub = reinterpret_cast<StubChecker*>(checker);
    if (stub->references.fetch_sub(1) == 1) {
        stub->~StubChecker();
        TvsFree(stub);
    }
}

TvsResult CheckSerial(TvsRevocationChecker*, const TvsSlice*, const TvsSlice*, std::uint64_t,
                      std::uint32_t* flags) {
    *flags |= VerificationResultFlags::RevocationCheckSkipped;
    return tvsOk;
}

// The flag is added to the word and the other bits are left alone. As Revoked is not set here,
// TvsCheckCatalogEntries goes on to mark such an entry Trusted.
TvsResult CheckEntry(TvsRevocationChecker*, const TvsSlice*, const TvsSlice*, TvsHashAlgorithm,
                     const TvsSlice*, std::uint32_t* flags) {
    *flags |= VerificationResultFlags::RevocationCheckSkipped;
    return tvsOk;
}

const TvsRevocationCheckerOperations stub_operations = {AddReference, Release, CheckSerial, CheckEntry};

} // namespace

TvsResult TvsValidateRevocationDatabase(const std::uint8_t* database, std::uint32_t length,
                                        const std::uint8_t* root, std::uint32_t root_length,
                                        TvsResultCallbacks* callbacks) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    if (!database || !length || !root || !root_length || !callbacks || !callbacks->table)
        return tvsErrInvalidArgument;
    void* block = TvsAlloc(sizeof(StubChecker));
    if (!block)
        return tvsErrBadAlloc;
    // The count starts at 1 for this function's own reference, which the Release below gives back.
    auto* stub = new (block) StubChecker{{&stub_operations}, {1}};
    const TvsSlice roots[] = {{root, root_length}};
    TvsVerifier* verifier = nullptr;
    TvsResult rc = TvsCreateVerifier_Ex(roots, 1, &stub->base, callbacks, &verifier);
    // Done before the result is looked at, so one call serves both outcomes. If creation failed,
    // no verifier reference is left and this call destroys the stub. If it succeeded, the count
    // goes from 2 to 1 and TvsFreeVerifier drops the last one.
    Release(&stub->base); // the verifier holds its own reference
    if (rc < 0)
        return rc;
    // No purpose is requested: null with length 0 is a pair the flow accepts.
    const TvsVerificationContext context{verifier, nullptr, 0, tvsUsageRevocationDatabase, callbacks};
    rc = TvsVerifyMemory(&context, database, length);
    TvsFreeVerifier(verifier);
    return rc;
}
