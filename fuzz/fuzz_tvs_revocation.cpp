// Fuzzes the revocation container and database loads and lookups: every database of a loaded
// container loads or is refused cleanly, and every key read back from a loaded database is found.
#include "tvs/tvs_revocation.h"

#include <cstdlib>

namespace {

// Runs on the raw input as well as on each database of a container, so the database loader is
// reached even when the input is no valid container.
void CheckDatabase(const std::uint8_t* data, std::uint32_t size) {
    const std::uint8_t* id = nullptr;
    std::uint32_t id_length = 0;
    // The outcome is only noted here and judged after the load: a database that loads must also
    // have given its identifier, lying inside the data, while a refused one may fail either way.
    const bool header = TvsRevocationGetHierarchyId(data, size, &id, &id_length) == tvsOk;
    TvsRevocationDb* db = nullptr;
    if (TvsRevocationLoadDb(data, size, &db) != tvsOk)
        return;
    if (!header || id < data || id + id_length > data + size)
        std::abort();
    for (std::uint32_t i = 0; i < db->section_count; ++i) {
        const TvsRevocationSection& s = db->sections[i];
        // Either group array may be null, which skips its loop; both loops count up to the same
        // group_count.
        for (std::uint32_t g = 0; s.serial_groups && g < s.group_count; ++g) {
            const TvsRevokedSerialGroup& group = s.serial_groups[g];
            for (std::uint32_t e = 0; group.key_length && e < group.count; ++e) {
                std::uint64_t when = 0;
                // An entry is the key followed by 8 more bytes, so with 16-byte keys entry 2
                // starts at offset 48. The product is taken in 64 bits so that a large index
                // cannot wrap.
                const std::uint8_t* key = group.entries + std::uint64_t{e} * (group.key_length + 8ull);
                if (TvsRevocationFindSerial(db, key, group.key_length, &when) != tvsOk)
                    std::abort();
            }
        }
        for (std::uint32_t g = 0; s.signature_groups && g < s.group_count; ++g) {
            const TvsRevokedSignatureGroup& group = s.signature_groups[g];
            // An entry is the digest directly followed by the serial: 32 and 16 bytes give a
            // stride of 48, so entry 2 starts at 96.
            const std::uint64_t size = std::uint64_t{group.digest_length} + group.serial_length;
            for (std::uint32_t e = 0; group.digest_length && group.serial_length && e < group.count; ++e) {
                const std::uint8_t* entry = group.entries + e * size;
                const TvsRevokedSignature key{group.hash, entry, group.digest_length,
                                              entry + group.digest_length, group.serial_length};
                if (TvsRevocationFindSignature(db, &key) != tvsOk)
                    std::abort();
            }
        }
    }
    if (TvsRevocationFreeDb(db) != tvsOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0xFFFFFFFF || size == 0)
        return 0;
    const std::uint32_t length = static_cast<std::uint32_t>(size);
    CheckDatabase(data, length);
    TvsRevocationContainer* container = nullptr;
    if (TvsRevocationLoadContainer(data, length, &container) != tvsOk)
        return 0;
    std::uint32_t count = 0;
    if (TvsRevocationGetDatabaseCount(container, &count) != tvsOk)
        std::abort();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* db = nullptr;
        std::uint32_t db_size = 0;
        if (TvsRevocationGetDatabase(container, i, &db, &db_size) != tvsOk)
            std::abort();
        // The container stays loaded until its last database has been checked, and the database
        // bytes are not freed separately.
        CheckDatabase(db, db_size);
    }
    TvsRevocationFreeContainer(container);
    return 0;
}
