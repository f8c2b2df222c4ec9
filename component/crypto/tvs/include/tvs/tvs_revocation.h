// Revocation databases, the revocation container and the revocation checker.
//
// Container ("tvscrl.rdb"; integers unsigned little-endian, offsets from the container's start):
//   0 magic "TDBC" (file bytes "CBDT"), 4 version 0x00010000, 8 total length T, 12 directory offset D
//   (at least 16); at D the database count N and N entries {size, offset}. Databases lie in order
//   after the directory, each within T.
// Database: 0 magic "TRDB" (file bytes "BDRT"), 4 version, 8 size S, 12 hierarchy id length L (at most
//   64), 16 the id right-aligned in a 64-byte field, 80 issue time (ticks), 88 section directory
//   offset E (at least 92); at E the section count K and K entries {type, length, offset}. Section 1
//   lists revoked certificates in groups {key length k, entry count n, data offset o} of n entries
//   {k serial bytes, 8-byte revocation time}; section 2 revoked signatures in groups {hash id, digest
//   length d, serial length s, n, o} of n entries {d digest bytes, s serial bytes}. The hierarchy id is
//   the serial number (INTEGER content octets) of the root the database belongs to; the database
//   carries its own embedded signature block after its S bytes of data.
//
// Every layout rule is computed in 64 bits, so no crafted length can wrap a bound. The lookups follow
// the sort order the format prescribes when the database is sorted, and search every section, group
// and entry of the type otherwise.
#pragma once

#include "tvs/tvs_callbacks.h"
#include "tvs/tvs_certificate.h"
#include "tvs/tvs_types.h"

#include <cstdint>

constexpr std::uint32_t tvsRevocationContainerMagic = 0x54444243; // "TDBC"
constexpr std::uint32_t tvsRevocationDbMagic = 0x54524442;        // "TRDB"
constexpr std::uint32_t tvsRevocationVersion = 0x00010000;

struct TvsRevocationContainerDb {
    std::uint32_t size;
    std::uint8_t* bytes; // owned copy
};

struct TvsRevocationContainer {
    std::uint32_t magic;
    std::uint32_t version;
    TvsRevocationContainerDb* databases;
    std::uint32_t count;
};

// Section 1 group: n entries of k + 8 bytes (owned copy).
struct TvsRevokedSerialGroup {
    std::uint32_t key_length;
    std::uint32_t count;
    std::uint8_t* entries;
};
// Section 2 group: n entries of d + s bytes (owned copy).
struct TvsRevokedSignatureGroup {
    std::uint32_t hash;
    std::uint32_t digest_length;
    std::uint32_t serial_length;
    std::uint32_t count;
    std::uint8_t* entries;
};

struct TvsRevocationSection {
    std::uint32_t type;
    std::uint32_t group_count;
    TvsRevokedSerialGroup* serial_groups;       // type 1
    TvsRevokedSignatureGroup* signature_groups; // type 2
};

struct TvsRevocationDb {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint64_t issue_time;
    std::uint8_t* hierarchy_id; // owned copy (null when empty)
    std::uint32_t hierarchy_id_length;
    TvsRevocationSection* sections; // one per directory entry; other types without groups
    std::uint32_t section_count;
    int sorted; // 1 when sections, groups and entries are in the format's ascending order
};

// One revoked signature looked up in a database.
struct TvsRevokedSignature {
    TvsHashAlgorithm hash;
    const std::uint8_t* digest;
    std::uint32_t digest_length;
    const std::uint8_t* serial;
    std::uint32_t serial_length;
};

// -3 without out pointer, bytes or length; -4 wrong magic or version; -3 a length or placement rule
// broken; -9 a field beyond T; -7 (also for a database of size 0).
TvsResult TvsRevocationLoadContainer(const std::uint8_t* bytes, std::uint32_t length,
                                     TvsRevocationContainer** container);
// -3 when the handle is not a loaded container.
TvsResult TvsRevocationGetDatabaseCount(const TvsRevocationContainer* container, std::uint32_t* count);
// -3 for an invalid container, -6 for an index past the count. The bytes are the container's.
TvsResult TvsRevocationGetDatabase(const TvsRevocationContainer* container, std::uint32_t index,
                                   const std::uint8_t** bytes, std::uint32_t* size);
void TvsRevocationFreeContainer(TvsRevocationContainer* container);

// Reads only the header: -3 without arguments; -4 wrong magic or version; -3 S above the length or L
// above 64; -9 S below 80. The id points into the bytes.
TvsResult TvsRevocationGetHierarchyId(const std::uint8_t* bytes, std::uint32_t length,
                                      const std::uint8_t** id, std::uint32_t* id_length);
// As above, plus the section rules: -3 placement, -4 section type or group rules, -9 reads past the
// end, -7 (also for a section without groups or a group without entries). A database that ends in its
// embedded signature block is read within the bytes that block signs: S reaching into the block is
// -3 as S above the length is.
TvsResult TvsRevocationLoadDb(const std::uint8_t* bytes, std::uint32_t length, TvsRevocationDb** database);
// -3 when the handle is not a loaded database.
TvsResult TvsRevocationGetDbInfo(const TvsRevocationDb* database, const std::uint8_t** id,
                                 std::uint32_t* id_length, std::uint64_t* issue_time);
TvsResult TvsRevocationFreeDb(TvsRevocationDb* database);
// 0 listed (with its revocation time), -11 not listed, -3 missing or empty arguments or not a database.
TvsResult TvsRevocationFindSerial(const TvsRevocationDb* database, const std::uint8_t* serial,
                                  std::uint32_t length, std::uint64_t* revocation_time);
TvsResult TvsRevocationFindSignature(const TvsRevocationDb* database, const TvsRevokedSignature* signature);

// A revocation checker: a reference-counted record whose first field is its operations table. The
// checks only add Revoked (0x800) or RevocationCheckSkipped (0x10) to the flags.
struct TvsRevocationChecker;
struct TvsRevocationCheckerOperations {
    TvsRevocationChecker* (*add_reference)(TvsRevocationChecker* checker);
    void (*release)(TvsRevocationChecker* checker);
    TvsResult (*check_serial)(TvsRevocationChecker* checker, const TvsSlice* root_serial,
                              const TvsSlice* serial, std::uint64_t time, std::uint32_t* flags);
    TvsResult (*check_entry)(TvsRevocationChecker* checker, const TvsSlice* root_serial,
                             const TvsSlice* signer_serial, TvsHashAlgorithm hash, const TvsSlice* digest,
                             std::uint32_t* flags);
};
struct TvsRevocationChecker {
    const TvsRevocationCheckerOperations* operations;
};

// One root of the core's checker: the root, its database or none, and whether it may lack one.
struct TvsRevocationCheckerEntry {
    TvsCertificateEntry* root;
    TvsRevocationDb* database;
    int optional;
};

// The core's checker over a container and its roots: -1; -3 (see the arguments); -7; a root's refusal;
// the container's load failure; -19 a required root without its database; -20 two databases of one
// hierarchy; the failure of a database's signature check (tvsErrUntrusted included) or load; a
// negative OnRevocationCheckerCreated. Every problem is reported through OnRdbLoadFailed. Without
// container bytes no database is attached and none is required. The checker starts with one reference.
TvsResult TvsCreateRevocationChecker(const TvsSlice* required_roots, std::uint32_t required_count,
                                     const TvsSlice* optional_roots, std::uint32_t optional_count,
                                     int optional_roots_need_database, const std::uint8_t* container,
                                     std::uint32_t container_length, TvsResultCallbacks* callbacks,
                                     TvsRevocationChecker** checker);
