// The core's revocation checker: one entry per trusted root, each with the database of its hierarchy
// when the container has one.
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_asn.h"
#include "tvs/tvs_flags.h"
#include "tvs/tvs_library.h"
#include "tvs/tvs_revocation.h"
#include "tvs/tvs_verifier.h"
#include "tvs_notify.h"
#include "tvs_verify_flow.h"

#include <atomic>
#include <new>

using namespace VerificationResultFlags;

namespace {

// `base` must stay the first member, because Core turns a pointer to it into a pointer to the
// whole object. `entries` is owned, and `count` covers the entries whose root has been allocated,
// which may be fewer than the array holds while the checker is being built.
struct CoreChecker {
    TvsRevocationChecker base;
    TvsRevocationCheckerEntry* entries;
    std::uint32_t count;
    std::atomic<std::uint32_t> references;
};

// Valid for checkers made by TvsCreateRevocationChecker. A null pointer stays null, which Release
// relies on.
CoreChecker* Core(TvsRevocationChecker* checker) {
    return reinterpret_cast<CoreChecker*>(checker);
}

// Also serves a half-built array: the memory was zeroed, so a root or database that was not
// reached is null and is skipped.
void FreeEntries(TvsRevocationCheckerEntry* entries, std::uint32_t count) {
    for (std::uint32_t i = 0; entries && i < count; ++i) {
        if (entries[i].root) {
            // Two steps: the first call releases what the certificate entry holds, the second the
            // block allocated for the entry itself.
            TvsCertificateEntryFree(entries[i].root);
            TvsFree(entries[i].root);
        }
        if (entries[i].database)
            TvsRevocationFreeDb(entries[i].database);
    }
    TvsFree(entries);
}

// The caller must already hold a reference; each call needs one matching Release.
TvsRevocationChecker* AddReference(TvsRevocationChecker* checker) {
    Core(checker)->references.fetch_add(1);
    return checker;
}

void Release(TvsRevocationChecker* checker) {
    CoreChecker* c = Core(checker);
    // fetch_sub returns the value before the subtraction, so just the caller that sees 1 goes on
    // to free. With two references the first Release sees 2 and returns.
    if (!c || c->references.fetch_sub(1) != 1)
        return;
    FreeEntries(c->entries, c->count);
    // The object was built by placement new in memory from TvsAllocZero, so it is destroyed
    // explicitly and its block then returned with TvsFree. The entries go first, while the pointer
    // to them can still be read.
    c->~CoreChecker();
    TvsFree(c);
}

// Identifies a hierarchy by the serial number of its root. The scan takes the first match, so of
// two roots with equal serials the earlier one answers. Each root below `count` is non-null, since
// the count grows after the allocation.
const TvsRevocationCheckerEntry* FindEntry(const CoreChecker* c, const TvsSlice* root_serial) {
    for (std::uint32_t i = 0; i < c->count; ++i) {
        const TvsSlice& serial = c->entries[i].root->record.serial_number;
        if (AsndBlobEqual(root_serial, serial.data, serial.length))
            return &c->entries[i];
    }
    return nullptr;
}

// The database of the chain root's hierarchy: -8 for a root the checker does not know; none (the
// check skipped) for a root without a database.
TvsResult DatabaseOf(TvsRevocationChecker* checker, const TvsSlice* root_serial, std::uint32_t* flags,
                     const TvsRevocationDb** database) {
    const TvsRevocationCheckerEntry* entry = FindEntry(Core(checker), root_serial);
    if (!entry)
        return tvsErrUnknown;
    // A missing database is not an error: the flag tells the caller that nothing was checked, and
    // the null database tells CheckSerial to stop.
    if (!entry->database)
        *flags |= RevocationCheckSkipped;
    *database = entry->database;
    return tvsOk;
}

// Looks up a certificate serial in the database of its root's hierarchy. Results are OR-ed into
// `flags`, so the caller must initialise it and earlier bits survive. With a stored revocation
// time of 100, a check for time 100 sets Revoked and a check for time 99 does not.
TvsResult CheckSerial(TvsRevocationChecker* checker, const TvsSlice* root_serial, const TvsSlice* serial,
                      std::uint64_t time, std::uint32_t* flags) {
    if (!checker || !root_serial || !serial || !flags)
        return tvsErrInvalidArgument;
    const TvsRevocationDb* database = nullptr;
    TvsResult rc = DatabaseOf(checker, root_serial, flags, &database);
    // Covers two exits: an unknown root returns its error, and a skipped check returns tvsOk with
    // the flag already set.
    if (rc < 0 || !database)
        return rc;
    std::uint64_t revoked_at = 0;
    rc = TvsRevocationFindSerial(database, serial->data, serial->length, &revoked_at);
    // Absence from the database is the good outcome, so it must be turned into tvsOk before the
    // general error test.
    if (rc == tvsErrNotFound)
        return tvsOk;
    if (rc < 0)
        return rc;
    // Revoked when the revocation is not later than the time checked (the signing time).
    if (revoked_at <= time)
        *flags |= Revoked;
    return tvsOk;
}

// Looks up one particular signature by hash, digest and signer serial. Unlike CheckSerial it takes
// no time: a listed signature is revoked whenever it was made.
TvsResult CheckEntry(TvsRevocationChecker* checker, const TvsSlice* root_serial,
                     const TvsSlice* signer_serial, TvsHashAlgorithm hash, const TvsSlice* digest,
                     std::uint32_t* flags) {
    if (!checker || !root_serial || !signer_serial || !digest || !flags)
        return tvsErrInvalidArgument;
    const TvsRevocationCheckerEntry* entry = FindEntry(Core(checker), root_serial);
    if (!entry)
        return tvsErrUnknown;
    if (!entry->database) {
        *flags |= RevocationCheckSkipped;
        return tvsOk;
    }
    // The key borrows the caller's buffers for the length of the lookup. An empty digest or signer
    // serial is refused by TvsRevocationFindSignature and comes back as its error.
    const TvsRevokedSignature key{hash, digest->data, digest->length, signer_serial->data,
                                  signer_serial->length};
    const TvsResult rc = TvsRevocationFindSignature(entry->database, &key);
    if (rc == tvsErrNotFound)
        return tvsOk;
    if (rc < 0)
        return rc;
    *flags |= Revoked;
    return tvsOk;
}

// Initialised by position, so the order must follow the members of TvsRevocationCheckerOperations.
// Checkers share this one static table.
const TvsRevocationCheckerOperations operations = {AddReference, Release, CheckSerial, CheckEntry};

void Report(TvsResultCallbacks* callbacks, const char* message, const TvsSlice& id, std::uint32_t index,
            TvsResult result) {
    // An empty id is passed as a null pointer with length 0, as when a failure comes before the
    // hierarchy is known.
    TvsNotifyVoid(callbacks, &TvsResultCallbackTable::OnRdbLoadFailed, message, id.length ? id.data : nullptr,
                  id.length, index, result);
}

// Gives each database of the container to the entry of its hierarchy, once its signature is trusted
// under that entry's root.
TvsResult AttachDatabases(CoreChecker* c, const TvsRevocationContainer* container,
                          TvsResultCallbacks* callbacks) {
    // The first failure ends the loop. Databases attached by then stay in their entries, and the
    // caller's Release frees them.
    for (std::uint32_t i = 0; i < container->count; ++i) {
        const std::uint8_t* bytes = container->databases[i].bytes;
        const std::uint32_t size = container->databases[i].size;
        // Will point into the container's own bytes, so it is usable just while the container is
        // loaded.
        TvsSlice id{};
        TvsResult rc = TvsRevocationGetHierarchyId(bytes, size, &id.data, &id.length);
        if (rc < 0) {
            Report(callbacks, "Failed to get revocation databases identifier.", TvsSlice{}, i, rc);
            return rc;
        }
        TvsRevocationCheckerEntry* entry = const_cast<TvsRevocationCheckerEntry*>(FindEntry(c, &id));
        // A database for a hierarchy outside the given roots is ignored without a report.
        if (!entry)
            continue;
        if (entry->database) {
            Report(callbacks, "Duplicate revocation database.", id, i, tvsErrRdbAlreadyExists);
            return tvsErrRdbAlreadyExists;
        }
        // Clears the callbacks' state before each validation, so that one database's results do
        // not mix with the next one's.
        TvsNotifyVoid(callbacks, &TvsResultCallbackTable::Reset);
        // The signature is checked before TvsRevocationLoadDb parses the sections. The hierarchy
        // id read earlier merely selects the root to check against.
        rc = TvsValidateRevocationDatabase(bytes, size, entry->root->der, entry->root->length, callbacks);
        if (rc != tvsOk) {
            // An untrusted database (tvsErrUntrusted) is refused like any failure.
            Report(callbacks, "Failed to verify signature of revocation database.", id, i, rc);
            // A non-negative result other than tvsOk becomes an error code, because
            // TvsCreateRevocationChecker tests for rc < 0 and would otherwise carry on.
            return rc < 0 ? rc : tvsErrUnknown;
        }
        TvsRevocationDb* database = nullptr;
        rc = TvsRevocationLoadDb(bytes, size, &database);
        if (rc < 0) {
            Report(callbacks, "Failed to load revocation database.", id, i, rc);
            return rc;
        }
        // A negative answer from the callback discards this database but does not stop the loop.
        // The entry stays without one, which the later absence check catches if the database is
        // required.
        if (TvsNotify(callbacks, &TvsResultCallbackTable::OnRevocationDbLoad, database) < 0)
            TvsRevocationFreeDb(database);
        else
            entry->database = database;
    }
    return tvsOk;
}

} // namespace

TvsResult TvsCreateRevocationChecker(const TvsSlice* required_roots, std::uint32_t required_count,
                                     const TvsSlice* optional_roots, std::uint32_t optional_count,
                                     int optional_roots_need_database, const std::uint8_t* container,
                                     std::uint32_t container_length, TvsResultCallbacks* callbacks,
                                     TvsRevocationChecker** checker) {
    if (!TvsLibraryInitialized())
        return tvsErrNotInitialized;
    // At least one required root is needed, while the optional list and the container may be null
    // if their lengths are 0.
    if (!required_roots || required_count == 0 || (!optional_roots && optional_count) ||
        (!container && container_length) || !callbacks || !callbacks->table || !checker)
        return tvsErrInvalidArgument;
    // The sum is taken in 64 bits: 0xFFFFFFFF required roots plus 1 optional one would wrap to 0
    // in 32. The next test keeps the array's byte size within 32 bits, so the cast to size_t loses
    // nothing.
    const std::uint64_t count = std::uint64_t{required_count} + optional_count;
    if (count > 0xFFFFFFFFull / sizeof(TvsRevocationCheckerEntry))
        return tvsErrInvalidArgument;
    void* block = TvsAllocZero(sizeof(CoreChecker));
    auto* entries = static_cast<TvsRevocationCheckerEntry*>(
        TvsAllocZero(static_cast<std::size_t>(count) * sizeof(TvsRevocationCheckerEntry)));
    // Either allocation may have succeeded alone, so both are released.
    if (!block || !entries) {
        TvsFree(block);
        TvsFree(entries);
        return tvsErrBadAlloc;
    }
    // Starts with no counted entries and one reference, the one handed to the caller. From here
    // the checker owns `entries`, and Release is the single way to undo the work.
    auto* c = new (block) CoreChecker{{&operations}, entries, 0, {1}};
    TvsResult rc = tvsOk;
    for (std::uint32_t i = 0; rc == tvsOk && i < count; ++i) {
        const bool required = i < required_count;
        // With two required roots, i = 2 selects optional_roots[0].
        const TvsSlice& der = required ? required_roots[i] : optional_roots[i - required_count];
        if (!der.data || !der.length) {
            rc = tvsErrInvalidArgument;
            break;
        }
        entries[i].root = static_cast<TvsCertificateEntry*>(TvsAllocZero(sizeof(TvsCertificateEntry)));
        if (!entries[i].root) {
            rc = tvsErrBadAlloc;
            break;
        }
        // Counted before preparation, so a root that fails below is still freed by Release.
        ++c->count;
        // Release hands this record to TvsCertificateEntryFree even if preparation fails, so it
        // must be initialised first.
        AsndCertificateRecordInit(&entries[i].root->record);
        // A refused root is reported by its entry index: required roots first, then optional ones.
        rc = TvsPrepareTrustedRoot(&der, i, callbacks, entries[i].root);
        // True just for an optional root whose database the caller does not insist on; such an
        // entry may stay without a database.
        entries[i].optional = !required && !optional_roots_need_database;
    }
    // Without a container the absence of databases is not an error; lookups then set
    // RevocationCheckSkipped.
    if (rc == tvsOk && container) {
        TvsRevocationContainer* loaded = nullptr;
        rc = TvsRevocationLoadContainer(container, container_length, &loaded);
        if (rc < 0) {
            Report(callbacks, "Failed to load revocation databases container.", TvsSlice{},
                   tvsRdbContainerIndex, rc);
        } else {
            rc = AttachDatabases(c, loaded, callbacks);
            // Freed whether or not attaching succeeded. Loaded databases hold their own copies and
            // do not point into the container.
            TvsRevocationFreeContainer(loaded);
        }
        // Reporting is kept apart from setting rc so that each absent database is reported: if
        // entries 0 and 2 lack theirs, both are named before the next loop turns the result into
        // tvsErrRdbAbsent.
        for (std::uint32_t i = 0; rc == tvsOk && i < c->count; ++i) {
            if (entries[i].database || entries[i].optional)
                continue;
            Report(callbacks, "Required revocation database is absent.",
                   entries[i].root->record.serial_number, i, tvsErrRdbAbsent);
        }
        for (std::uint32_t i = 0; rc == tvsOk && i < c->count; ++i)
            if (!entries[i].database && !entries[i].optional)
                rc = tvsErrRdbAbsent;
    }
    if (rc == tvsOk)
        rc = TvsNotify(callbacks, &TvsResultCallbackTable::OnRevocationCheckerCreated, entries, c->count);
    if (rc < 0) {
        // Drops the sole reference, which frees roots, databases and the checker. `*checker` is
        // left untouched on failure.
        Release(&c->base);
        return rc;
    }
    *checker = &c->base;
    return tvsOk;
}
