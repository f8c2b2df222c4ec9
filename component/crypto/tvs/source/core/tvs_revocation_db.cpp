// Revocation containers and databases: loading with every layout rule computed in 64 bits, and the
// lookups by serial number and by signature.
#include "tvs/tvs_revocation.h"

#include "tvs/tvs_alloc.h"
#include "tvs/tvs_signature_block.h"

#include <cstring>

namespace {

// Little-endian fields read within a limit (T or S, or a section's end).
struct Bounded {
    // Borrowed; the reader neither copies nor frees these bytes.
    const std::uint8_t* data;
    // The first offset that may not be read, counted from `data`.
    std::uint64_t limit;

    bool Read32(std::uint64_t offset, std::uint32_t* value) const {
        // Offsets are 64-bit, so sums of 32-bit fields from the input cannot wrap past this test.
        // On failure `*value` keeps its old content.
        if (offset + 4 > limit)
            return false;
        // Assembling single bytes avoids any demand on alignment or host byte order: 01 02 00 00
        // reads as 513.
        const std::uint8_t* p = data + offset;
        *value = p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
        return true;
    }
    // The low half comes first, and `*value` is written once both halves have been read.
    bool Read64(std::uint64_t offset, std::uint64_t* value) const {
        std::uint32_t low = 0, high = 0;
        if (!Read32(offset, &low) || !Read32(offset + 4, &high))
            return false;
        *value = std::uint64_t{high} << 32 | low;
        return true;
    }
    // A copy of `size` bytes at `offset`: -9 past the limit, -7 (also for 0 bytes).
    TvsResult Copy(std::uint64_t offset, std::uint64_t size, std::uint8_t** out) const {
        if (offset + size > limit)
            return tvsErrNotEnough;
        // The caller owns the copy and releases it with TvsFree.
        auto* bytes = static_cast<std::uint8_t*>(TvsAlloc(static_cast<std::size_t>(size)));
        if (!bytes)
            return tvsErrBadAlloc;
        std::memcpy(bytes, data + offset, static_cast<std::size_t>(size));
        *out = bytes;
        return tvsOk;
    }
};

// n records of `size` bytes at offset o fit `limit`: n * size + o <= limit, without overflow.
bool Fits(std::uint64_t n, std::uint64_t size, std::uint64_t o, std::uint64_t limit) {
    // Dividing the room left replaces a product that could overflow. With limit 100, offset 40 and
    // 12-byte records, 60 / 12 = 5 records fit and a sixth does not. Records of size 0 would
    // divide by zero, so they fit whenever the offset does.
    return o <= limit && (size == 0 || n <= (limit - o) / size);
}

// The magic is set when a container is created and cleared when it is freed, so null and objects
// of another kind are refused.
bool IsContainer(const TvsRevocationContainer* c) {
    return c && c->magic == tvsRevocationContainerMagic;
}

bool IsDb(const TvsRevocationDb* db) {
    return db && db->magic == tvsRevocationDbMagic;
}

// Magic and version (-4), then the format's own length at offset 8 (at most the bytes given, -3),
// which becomes the limit of every further read.
TvsResult ReadHeader(Bounded& r, std::uint32_t expected_magic) {
    std::uint32_t magic = 0, version = 0, length = 0;
    if (!r.Read32(0, &magic) || !r.Read32(4, &version))
        return tvsErrNotEnough;
    if (magic != expected_magic || version != tvsRevocationVersion)
        return tvsErrInvalidFormat;
    if (!r.Read32(8, &length))
        return tvsErrNotEnough;
    // At this point the limit is still the number of bytes given. A shorter stored length is
    // accepted, and what follows it is ignored.
    if (length > r.limit)
        return tvsErrInvalidArgument;
    // If 200 bytes are given and the header says 150, a later read reaching beyond offset 150
    // fails.
    r.limit = length;
    return tvsOk;
}

// The directory whose offset is the field at `field`, at least `lowest`: its count of entries of
// `entry_size` bytes, which must fit the limit, and the items {size, offset} of its entries (at
// `size_at` and `offset_at` inside an entry), each at or after the end of the directory and of the
// item before it, and within the limit.
TvsResult ReadDirectory(const Bounded& r, std::uint32_t field, std::uint32_t lowest, std::uint32_t entry_size,
                        std::uint32_t size_at, std::uint32_t offset_at, std::uint32_t* directory,
                        std::uint32_t* count) {
    if (!r.Read32(field, directory))
        return tvsErrNotEnough;
    // `lowest` is the end of the fixed header, so a directory cannot overlap the fields before it.
    if (*directory < lowest)
        return tvsErrInvalidArgument;
    if (!r.Read32(*directory, count))
        return tvsErrNotEnough;
    const std::uint64_t first = std::uint64_t{*directory} + 4;
    // The subtraction cannot wrap: reading the count has just proved that directory + 4 lies
    // within the limit.
    if (std::uint64_t{*count} * entry_size > r.limit - first)
        return tvsErrInvalidArgument;
    // The first offset an item may use. A directory at 16 with two 8-byte entries has its entries
    // from 20 and its items from 36.
    std::uint64_t free_from = first + std::uint64_t{*count} * entry_size;
    for (std::uint32_t i = 0; i < *count; ++i) {
        std::uint32_t size = 0, offset = 0;
        const std::uint64_t at = first + std::uint64_t{i} * entry_size;
        // The result needs no test, as the whole table was shown to fit above. The loaders rely on
        // the same fact when they read the entries again.
        r.Read32(at + size_at, &size);
        r.Read32(at + offset_at, &offset);
        if (offset < free_from || std::uint64_t{offset} + size > r.limit)
            return tvsErrInvalidArgument;
        // Advancing past each item forces ascending offsets without overlap: after an item at 36
        // of 10 bytes, the next must start at 46 or later.
        free_from = std::uint64_t{offset} + size;
    }
    return tvsOk;
}

// Frees what a section owns but not the section, which is an element of the database's array.
// Either group array may be null, and groups not yet loaded have null entries from the zeroed
// allocation.
void FreeSection(TvsRevocationSection& s) {
    for (std::uint32_t i = 0; s.serial_groups && i < s.group_count; ++i)
        TvsFree(s.serial_groups[i].entries);
    for (std::uint32_t i = 0; s.signature_groups && i < s.group_count; ++i)
        TvsFree(s.signature_groups[i].entries);
    TvsFree(s.serial_groups);
    TvsFree(s.signature_groups);
}

void FreeDb(TvsRevocationDb* db) {
    for (std::uint32_t i = 0; db->sections && i < db->section_count; ++i)
        FreeSection(db->sections[i]);
    TvsFree(db->sections);
    TvsFree(db->hierarchy_id);
    // Cleared before the memory is returned, so the block no longer carries the mark that IsDb
    // looks for.
    db->magic = 0;
    TvsFree(db);
}

// Loads the groups of a section of type 1 or 2 at [offset, offset + length).
TvsResult LoadSection(const Bounded& db, std::uint32_t type, std::uint32_t offset, std::uint32_t length,
                      TvsRevocationSection* section) {
    // A new reader limited to the section, so the offsets inside it count from its own start.
    // ReadDirectory has already placed the section within the database.
    const Bounded s{db.data + offset, length};
    std::uint32_t stored_type = 0, groups = 0;
    if (!s.Read32(0, &stored_type) || !s.Read32(4, &groups))
        return tvsErrNotEnough;
    // Group headers are three 32-bit fields for type 1 and five for type 2.
    const std::uint32_t group_size = type == 1 ? 12 : 20;
    // The section must repeat the type given in the directory. Since both reads succeeded,
    // `length` is at least 8 and the subtraction cannot wrap.
    if (stored_type != type || std::uint64_t{groups} * group_size > std::uint64_t{length} - 8)
        return tvsErrInvalidFormat;
    section->group_count = groups;
    const std::size_t bytes =
        std::size_t{groups} * (type == 1 ? sizeof(TvsRevokedSerialGroup) : sizeof(TvsRevokedSignatureGroup));
    void* array = TvsAllocZero(bytes);
    if (!array)
        return tvsErrBadAlloc;
    // The zeroed array is attached before it is filled, so if a later group fails, FreeDb can
    // still find the copies made so far.
    if (type == 1)
        section->serial_groups = static_cast<TvsRevokedSerialGroup*>(array);
    else
        section->signature_groups = static_cast<TvsRevokedSignatureGroup*>(array);
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint64_t at = 8 + std::uint64_t{g} * group_size;
        std::uint32_t f[5] = {};
        for (std::uint32_t i = 0; i < group_size / 4; ++i)
            if (!s.Read32(at + 4 * i, &f[i]))
                return tvsErrNotEnough;
        // Type 1 {k, n, o}: n * (k + 8) + o; type 2 {hash, d, s, n, o}: (d + s) * n + o.
        const std::uint64_t entry = type == 1 ? std::uint64_t{f[0]} + 8 : std::uint64_t{f[1]} + f[2];
        const std::uint32_t n = type == 1 ? f[1] : f[3];
        const std::uint32_t o = type == 1 ? f[2] : f[4];
        // For type 1 with k = 16, n = 3 and o = 20, 3 * 24 + 20 = 92 must not exceed the section
        // length. Passing this also means that n * entry below cannot overflow.
        if (!Fits(n, entry, o, length))
            return tvsErrInvalidFormat;
        std::uint8_t* copy = nullptr;
        // One copy holds all entries of the group back to back; the group owns it.
        const TvsResult rc = s.Copy(o, std::uint64_t{n} * entry, &copy);
        if (rc < 0)
            return rc;
        if (type == 1)
            section->serial_groups[g] = TvsRevokedSerialGroup{f[0], n, copy};
        else
            section->signature_groups[g] = TvsRevokedSignatureGroup{f[0], f[1], f[2], n, copy};
    }
    return tvsOk;
}

int CompareBytes(const std::uint8_t* a, const std::uint8_t* b, std::uint64_t n) {
    // Zero bytes compare as equal without calling memcmp, whose pointers might be null then.
    return n ? std::memcmp(a, b, static_cast<std::size_t>(n)) : 0;
}

// Ascending entries of `size` bytes (equal neighbours allowed).
bool EntriesSorted(const std::uint8_t* entries, std::uint32_t count, std::uint64_t key, std::uint64_t size) {
    // `size` is the stride and `key` the part compared. Serial entries are ordered by the serial
    // alone, leaving out the 8 bytes of time after it. Lists of zero or one entry are sorted.
    for (std::uint32_t i = 1; i < count; ++i)
        if (CompareBytes(entries + (i - 1) * size, entries + i * size, key) > 0)
            return false;
    return true;
}

// Sections by type, groups by key and entries by their bytes, all ascending as the format prescribes.
bool Sorted(const TvsRevocationDb* db) {
    // The result does not reject a database; it selects how Find searches. Each rule here must
    // match a point where Find stops early, or a sorted search could miss an entry.
    for (std::uint32_t i = 0; i < db->section_count; ++i) {
        const TvsRevocationSection& s = db->sections[i];
        // Two sections of the same type count as unsorted, which makes Find look through both
        // instead of stopping after the first.
        if (i && db->sections[i - 1].type >= s.type)
            return false;
        // A loaded section has one of the two arrays, so at most one of these loops does any work.
        // Sections of other types have neither.
        for (std::uint32_t g = 0; s.serial_groups && g < s.group_count; ++g) {
            const TvsRevokedSerialGroup& group = s.serial_groups[g];
            if ((g && s.serial_groups[g - 1].key_length >= group.key_length) ||
                !EntriesSorted(group.entries, group.count, group.key_length,
                               std::uint64_t{group.key_length} + 8))
                return false;
        }
        for (std::uint32_t g = 0; s.signature_groups && g < s.group_count; ++g) {
            const TvsRevokedSignatureGroup& group = s.signature_groups[g];
            if (g) {
                const TvsRevokedSignatureGroup& p = s.signature_groups[g - 1];
                // Orders by hash, then digest length, then serial length, as SignatureGroupOrder
                // does. The strict comparison at the end makes two groups with the same three
                // values unsorted.
                const bool ascending = p.hash != group.hash ? p.hash < group.hash
                                       : p.digest_length != group.digest_length
                                           ? p.digest_length < group.digest_length
                                           : p.serial_length < group.serial_length;
                if (!ascending)
                    return false;
            }
            // A signature entry is key throughout, digest followed by serial, so stride and
            // compared length are equal.
            const std::uint64_t size = std::uint64_t{group.digest_length} + group.serial_length;
            if (!EntriesSorted(group.entries, group.count, size, size))
                return false;
        }
    }
    return true;
}

std::uint64_t Le64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    // Starts at the most significant byte, p[7], and shifts each lower one in: 01 02 followed by
    // six zero bytes gives 513.
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}

// A group's place relative to the key looked for: <0 before it, 0 the group, >0 after it.
int SignatureGroupOrder(const TvsRevokedSignatureGroup& g, const TvsRevokedSignature& s) {
    // The field order must stay the same as in Sorted; otherwise Find would leave a sorted
    // database too early.
    if (g.hash != s.hash)
        return g.hash < s.hash ? -1 : 1;
    if (g.digest_length != s.digest_length)
        return g.digest_length < s.digest_length ? -1 : 1;
    if (g.serial_length != s.serial_length)
        return g.serial_length < s.serial_length ? -1 : 1;
    return 0;
}

// Called for entries of a group whose lengths equal the key's, so digest then serial gives the
// same order as the byte comparison of whole entries in Sorted.
int SignatureEntryOrder(const std::uint8_t* entry, const TvsRevokedSignature& s) {
    const int digest = CompareBytes(entry, s.digest, s.digest_length);
    return digest ? digest : CompareBytes(entry + s.digest_length, s.serial, s.serial_length);
}

} // namespace

// Copies every database out of the container, so the caller's bytes are not needed afterwards. The
// databases' own content is not examined here.
TvsResult TvsRevocationLoadContainer(const std::uint8_t* bytes, std::uint32_t length,
                                     TvsRevocationContainer** container) {
    if (!container || !bytes || !length)
        return tvsErrInvalidArgument;
    Bounded r{bytes, length};
    std::uint32_t directory = 0, count = 0;
    TvsResult rc = ReadHeader(r, tvsRevocationContainerMagic);
    // The directory offset is the field at 12, the header ends at 16, and each 8-byte entry holds
    // the size at 0 and the offset at 4.
    if (rc == tvsOk)
        rc = ReadDirectory(r, 12, 16, 8, 0, 4, &directory, &count);
    if (rc < 0)
        return rc;
    auto* c = static_cast<TvsRevocationContainer*>(TvsAllocZero(sizeof(TvsRevocationContainer)));
    if (!c)
        return tvsErrBadAlloc;
    // Set before anything else can fail, because TvsRevocationFreeContainer ignores an object
    // without the magic.
    c->magic = tvsRevocationContainerMagic;
    c->version = tvsRevocationVersion;
    // A container with no databases is valid; its array stays null.
    if (count) {
        c->databases =
            static_cast<TvsRevocationContainerDb*>(TvsAllocZero(count * sizeof(TvsRevocationContainerDb)));
        if (!c->databases)
            rc = tvsErrBadAlloc;
    }
    // The counter also advances after a failing pass, since the loop's step runs before its
    // condition is tested again. The failed element is then counted, but its pointer is still null
    // from the zeroed allocation.
    for (std::uint32_t i = 0; rc == tvsOk && i < count; ++i, ++c->count) {
        std::uint32_t size = 0, offset = 0;
        const std::uint64_t at = std::uint64_t{directory} + 4 + std::uint64_t{i} * 8;
        r.Read32(at, &size);
        r.Read32(at + 4, &offset);
        c->databases[i].size = size;
        rc = r.Copy(offset, size, &c->databases[i].bytes);
    }
    if (rc != tvsOk) {
        TvsRevocationFreeContainer(c);
        return rc;
    }
    *container = c;
    return tvsOk;
}

TvsResult TvsRevocationGetDatabaseCount(const TvsRevocationContainer* container, std::uint32_t* count) {
    if (!IsContainer(container) || !count)
        return tvsErrInvalidArgument;
    *count = container->count;
    return tvsOk;
}

// The bytes returned still belong to the container and last until it is freed. An index at or past
// the count gives tvsErrInvalidValue.
TvsResult TvsRevocationGetDatabase(const TvsRevocationContainer* container, std::uint32_t index,
                                   const std::uint8_t** bytes, std::uint32_t* size) {
    if (!IsContainer(container) || !bytes || !size)
        return tvsErrInvalidArgument;
    if (index >= container->count)
        return tvsErrInvalidValue;
    *bytes = container->databases[index].bytes;
    *size = container->databases[index].size;
    return tvsOk;
}

// Null or an object without the container magic is ignored, so cleanup code may call it
// unconditionally with a null pointer.
void TvsRevocationFreeContainer(TvsRevocationContainer* container) {
    if (!IsContainer(container))
        return;
    for (std::uint32_t i = 0; container->databases && i < container->count; ++i)
        TvsFree(container->databases[i].bytes);
    TvsFree(container->databases);
    container->magic = 0;
    TvsFree(container);
}

// Returns a pointer into the caller's bytes, not a copy, so the id lasts as long as they do. The
// outputs are set on success alone.
TvsResult TvsRevocationGetHierarchyId(const std::uint8_t* bytes, std::uint32_t length,
                                      const std::uint8_t** id, std::uint32_t* id_length) {
    if (!bytes || !length || !id || !id_length)
        return tvsErrInvalidArgument;
    Bounded r{bytes, length};
    std::uint32_t l = 0;
    const TvsResult rc = ReadHeader(r, tvsRevocationDbMagic);
    if (rc < 0)
        return rc;
    if (!r.Read32(12, &l))
        return tvsErrNotEnough;
    // The id field spans offsets 16 to 80, and a longer id would reach back into the header. The
    // id is right-aligned in it: one of 20 bytes starts at 60.
    if (l > 64)
        return tvsErrInvalidArgument;
    // Tested against the stored length, so a buffer that is long enough does not make up for a
    // header that claims less than 80 bytes.
    if (r.limit < 80)
        return tvsErrNotEnough;
    *id = bytes + 80 - l;
    *id_length = l;
    return tvsOk;
}

TvsResult TvsRevocationLoadDb(const std::uint8_t* bytes, std::uint32_t length, TvsRevocationDb** database) {
    const std::uint8_t* id = nullptr;
    std::uint32_t id_length = 0;
    if (!database)
        return tvsErrInvalidArgument;
    // The database's own signature covers the bytes before its last signature block (as the
    // verification takes the block); bytes of the block itself were never signed.
    std::uint32_t block_at = 0, block_length = 0;
    TvsResult rc = TvsFindLastSignatureBlock(bytes, length, &block_at, &block_length);
    if (rc < 0)
        return rc;
    // When no block is found, a non-negative result other than tvsOk leaves the length whole.
    // Otherwise the header's own length must fit in the shortened range, or ReadHeader refuses the
    // database.
    if (rc == tvsOk)
        length = block_at;
    rc = TvsRevocationGetHierarchyId(bytes, length, &id, &id_length);
    if (rc < 0)
        return rc;
    std::uint32_t directory = 0, count = 0;
    Bounded r{bytes, length};
    ReadHeader(r, tvsRevocationDbMagic); // checked above; sets the limit S
    std::uint64_t issued = 0;
    // The issue time is the 8 bytes right after the id field, at 80 to 88.
    if (!r.Read64(80, &issued))
        return tvsErrNotEnough;
    // The directory offset is the field at 88, the header ends at 92, and the 12-byte entries hold
    // type, size at 4 and offset at 8.
    rc = ReadDirectory(r, 88, 92, 12, 4, 8, &directory, &count);
    if (rc < 0)
        return rc;
    auto* db = static_cast<TvsRevocationDb*>(TvsAllocZero(sizeof(TvsRevocationDb)));
    if (!db)
        return tvsErrBadAlloc;
    db->magic = tvsRevocationDbMagic;
    db->version = tvsRevocationVersion;
    db->issue_time = issued;
    db->hierarchy_id_length = id_length;
    // An empty id is accepted and leaves the pointer null with length 0.
    if (id_length) {
        db->hierarchy_id = static_cast<std::uint8_t*>(TvsAlloc(id_length));
        if (!db->hierarchy_id)
            rc = tvsErrBadAlloc;
        else
            std::memcpy(db->hierarchy_id, id, id_length);
    }
    if (rc == tvsOk && count) {
        db->sections = static_cast<TvsRevocationSection*>(TvsAllocZero(count * sizeof(TvsRevocationSection)));
        if (!db->sections)
            rc = tvsErrBadAlloc;
    }
    // As in TvsRevocationLoadContainer, a section that fails is still counted, so FreeDb also
    // releases the groups it had loaded.
    for (std::uint32_t i = 0; rc == tvsOk && i < count; ++i, ++db->section_count) {
        std::uint32_t type = 0, section_length = 0, offset = 0;
        const std::uint64_t at = std::uint64_t{directory} + 4 + std::uint64_t{i} * 12;
        r.Read32(at, &type);
        r.Read32(at + 4, &section_length);
        r.Read32(at + 8, &offset);
        db->sections[i].type = type;
        // A section of another type is kept with its type and no groups. It is not an error, but
        // it takes part in the type order that Sorted checks.
        if (type == 1 || type == 2)
            rc = LoadSection(r, type, offset, section_length, &db->sections[i]);
    }
    if (rc != tvsOk) {
        FreeDb(db);
        return rc;
    }
    // Must come after the sections are loaded, as it reads their groups and copied entries.
    // Disorder costs search time, not the load.
    db->sorted = Sorted(db);
    *database = db;
    return tvsOk;
}

// Each output may be null when the caller does not want it. The id still belongs to the database
// and lasts until that is freed.
TvsResult TvsRevocationGetDbInfo(const TvsRevocationDb* database, const std::uint8_t** id,
                                 std::uint32_t* id_length, std::uint64_t* issue_time) {
    if (!IsDb(database))
        return tvsErrInvalidArgument;
    if (id)
        *id = database->hierarchy_id;
    if (id_length)
        *id_length = database->hierarchy_id_length;
    if (issue_time)
        *issue_time = database->issue_time;
    return tvsOk;
}

TvsResult TvsRevocationFreeDb(TvsRevocationDb* database) {
    // Null or a foreign object is reported as an invalid argument instead of being touched.
    if (!IsDb(database))
        return tvsErrInvalidArgument;
    FreeDb(database);
    return tvsOk;
}

namespace {

// The lookup over the sections of `type`: groups placed against the key by `group_order`, entries of
// `entry_size` bytes by `entry_order` (<0 before the key, 0 the key, >0 after it). In a sorted database
// this is the format's walk (the first section of the type, the key's group, up to the first larger
// entry); in any other every section of the type, every group and entry is searched. The entry found,
// or null.
template <typename Group, typename GroupOrder, typename EntryOrder>
const std::uint8_t* Find(const TvsRevocationDb* db, std::uint32_t type, Group* TvsRevocationSection::*groups,
                         std::uint64_t entry_size, GroupOrder group_order, EntryOrder entry_order) {
    for (std::uint32_t i = 0; i < db->section_count; ++i) {
        const TvsRevocationSection& s = db->sections[i];
        // Types ascend, so a larger one proves that the wanted type is absent.
        if (db->sorted && s.type > type)
            break;
        if (s.type != type)
            continue;
        for (std::uint32_t g = 0; g < s.group_count; ++g) {
            // The member pointer picks the serial or signature array; it must suit `type`, because
            // the other array is null in such a section.
            const Group& group = (s.*groups)[g];
            const int place = group_order(group);
            if (place != 0) {
                // Groups ascend too: once one lies after the key, no later group can match. A
                // group before the key is merely passed.
                if (db->sorted && place > 0)
                    break;
                continue;
            }
            for (std::uint32_t e = 0; e < group.count; ++e) {
                // The stride comes from the key's lengths, which is right because the group was
                // matched on those same lengths. Of several equal entries, the first stored is
                // returned.
                const std::uint8_t* entry = group.entries + e * entry_size;
                const int order = entry_order(entry);
                if (order == 0)
                    return entry;
                if (db->sorted && order > 0)
                    return nullptr;
            }
            // Sorted groups have distinct keys, so after the matching one there is nowhere left to
            // look. Unsorted data goes on to the next group.
            if (db->sorted)
                return nullptr;
        }
        if (db->sorted)
            break;
    }
    return nullptr;
}

} // namespace

// Finds the revocation time of a serial number. `*revocation_time` is written on a hit and left
// alone when the result is tvsErrNotFound.
TvsResult TvsRevocationFindSerial(const TvsRevocationDb* db, const std::uint8_t* serial, std::uint32_t length,
                                  std::uint64_t* revocation_time) {
    if (!IsDb(db) || !serial || !length || !revocation_time)
        return tvsErrInvalidArgument;
    // An entry is the serial followed by its 8-byte time: a 16-byte serial gives 24-byte entries
    // with the time at offset 16.
    const std::uint8_t* entry = Find(
        db, 1, &TvsRevocationSection::serial_groups, std::uint64_t{length} + 8,
        [&](const TvsRevokedSerialGroup& g) {
            // Groups are keyed by serial length, so serials of different lengths are never
            // compared byte by byte.
            return g.key_length == length ? 0 : g.key_length < length ? -1 : 1;
        },
        [&](const std::uint8_t* e) { return CompareBytes(e, serial, length); });
    if (!entry)
        return tvsErrNotFound;
    *revocation_time = Le64(entry + length);
    return tvsOk;
}

TvsResult TvsRevocationFindSignature(const TvsRevocationDb* db, const TvsRevokedSignature* signature) {
    // Empty digests and serials are refused before the search, so a group with zero lengths cannot
    // match.
    if (!IsDb(db) || !signature || !signature->digest || !signature->digest_length || !signature->serial ||
        !signature->serial_length)
        return tvsErrInvalidArgument;
    const TvsRevokedSignature& key = *signature;
    const std::uint8_t* entry = Find(
        db, 2, &TvsRevocationSection::signature_groups, std::uint64_t{key.digest_length} + key.serial_length,
        [&](const TvsRevokedSignatureGroup& g) { return SignatureGroupOrder(g, key); },
        [&](const std::uint8_t* e) { return SignatureEntryOrder(e, key); });
    // Signature entries store no time, so being listed is the whole answer.
    return entry ? tvsOk : tvsErrNotFound;
}
