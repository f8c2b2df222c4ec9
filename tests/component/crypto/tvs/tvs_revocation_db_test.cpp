// Revocation containers and databases: the layout rules (computed without 32-bit wrap) and the
// lookups, over layouts from the generator's writer.
#include "tvs/tvs_revocation.h"

#include "revocation_writer.h"
#include "tvs_test_support.h"

#include <functional>

namespace {

using tvs_fixture::ContainerSpec;
using tvs_fixture::DatabaseSpec;
using tvs_test::Bytes;

// An arbitrary fixed time. The entries below use t, t + 1 and so on, so a lookup that returns the
// time of a neighbouring entry is noticed.
const std::uint64_t t = tvs_fixture::Ticks(2025, 6, 1, 12, 0, 0);

// The valid database that most tests here start from. Its serials have lengths of 1, 2, 2 and 3
// bytes, and its signatures use algorithm 1 with 32-byte digests and algorithm 2 with 64-byte
// ones, so more than one key length occurs in both lists. The issue time has eight different
// bytes, which shows up a lost half or a wrong byte order.
DatabaseSpec Listing() {
    DatabaseSpec d;
    d.hierarchy_id = {0x7A, 0x01};
    d.issue_time = 0x0123456789ABCDEFull;
    d.serials = {{{0x10}, t}, {{0x20, 0x01}, t + 1}, {{0x20, 0x02}, t + 2}, {{0x05, 0x05, 0x05}, t + 3}};
    d.signatures = {
        {1, Bytes(32, 0xAA), {0x7A, 0x03}}, {1, Bytes(32, 0xBB), {0x7A, 0x03}}, {2, Bytes(64, 0xCC), {0x01}}};
    return d;
}

// On success the caller owns the database and frees it. Some tests pass a temporary that is gone
// before their lookups run, so a loaded database must not depend on the input bytes staying alive.
TvsResult LoadDb(const Bytes& bytes, TvsRevocationDb** db) {
    return TvsRevocationLoadDb(bytes.data(), static_cast<std::uint32_t>(bytes.size()), db);
}

// For tests that need only the result code. The free runs after a refused load too, which is why c
// starts as null.
TvsResult LoadContainer(const Bytes& bytes) {
    TvsRevocationContainer* c = nullptr;
    const TvsResult rc =
        TvsRevocationLoadContainer(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &c);
    TvsRevocationFreeContainer(c);
    return rc;
}

TEST(TvsRevocationContainer, LoadsItsDatabasesInOrder) {
    const Bytes a = tvs_fixture::Database(Listing());
    DatabaseSpec other;
    other.hierarchy_id = {0x01};
    // A section of a type that the lookups do not use; it must not keep the database or its
    // container from loading.
    other.other_sections = {7};
    const Bytes b = tvs_fixture::Database(other);
    ContainerSpec spec;
    spec.databases = {a, b};
    spec.trailing = 5; // bytes after T are not read
    const Bytes bytes = tvs_fixture::Container(spec);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), tvs_test::Text("CBDT"));
    TvsRevocationContainer* c = nullptr;
    ASSERT_EQ(TvsRevocationLoadContainer(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &c), 0);
    std::uint32_t count = 0;
    ASSERT_EQ(TvsRevocationGetDatabaseCount(c, &count), 0);
    EXPECT_EQ(count, 2u);
    const std::uint8_t* db = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(TvsRevocationGetDatabase(c, 1, &db, &size), 0);
    // Compares the whole content, so both the offset and the size of the second directory entry
    // are covered.
    EXPECT_EQ(Bytes(db, db + size), b);
    // Indexes start at 0, so with two databases the index 2 is the first one out of range. It
    // gives tvsErrInvalidValue, unlike the null container below, which is an argument error.
    EXPECT_EQ(TvsRevocationGetDatabase(c, 2, &db, &size), tvsErrInvalidValue);
    EXPECT_EQ(TvsRevocationGetDatabaseCount(nullptr, &count), tvsErrInvalidArgument);
    TvsRevocationFreeContainer(c);
    // A container without databases is valid. It is for the revocation checker to decide whether a
    // missing database matters.
    EXPECT_EQ(LoadContainer(tvs_fixture::Container(std::vector<Bytes>{})), 0);
}

// One broken rule: change overwrites fields of a valid specification before the bytes are written,
// and result is the exact code the load must return.
struct ContainerRow {
    const char* name;
    std::function<void(ContainerSpec&)> change;
    TvsResult result;
};

TEST(TvsRevocationContainer, RefusesEveryBrokenLayoutRule) {
    const Bytes db = tvs_fixture::Database(Listing());
    // Several values are chosen so that 32-bit arithmetic would hide the damage. A directory at
    // 0xFFFFFFFE plus 4 wraps to 2; 0x20000001 entries of 8 bytes make 2^32 + 8, which wraps to 8;
    // a size of 0xFFFFFFF0 added to an offset wraps to that offset minus 16. Sums cut to 32 bits
    // would look small enough to pass, so the checks have to be made in a wider type or without
    // adding.
    const ContainerRow rows[] = {
        {"wrong magic", [](ContainerSpec& s) { s.magic = 0x54444244; }, tvsErrInvalidFormat},
        {"wrong version", [](ContainerSpec& s) { s.version = 0x00020000; }, tvsErrInvalidFormat},
        {"T past the bytes", [&](ContainerSpec& s) { s.total = static_cast<std::uint32_t>(db.size() + 29); },
         tvsErrInvalidArgument},
        {"D below 16", [](ContainerSpec& s) { s.directory = 12; }, tvsErrInvalidArgument},
        {"D + 4 wraps", [](ContainerSpec& s) { s.directory = 0xFFFFFFFE; }, tvsErrNotEnough},
        {"N x 8 past T", [](ContainerSpec& s) { s.count = 0x20000001; }, tvsErrInvalidArgument},
        {"N x 8 just past T",
         [&](ContainerSpec& s) { s.count = static_cast<std::uint32_t>(db.size() / 8 + 2); },
         tvsErrInvalidArgument},
        {"database over the directory", [](ContainerSpec& s) { s.first_offset = 20; }, tvsErrInvalidArgument},
        {"database over the previous",
         [&](ContainerSpec& s) { s.first_size = static_cast<std::uint32_t>(db.size() + 1); },
         tvsErrInvalidArgument},
        {"offset + size wraps", [](ContainerSpec& s) { s.first_size = 0xFFFFFFF0; }, tvsErrInvalidArgument},
        {"database of size 0", [](ContainerSpec& s) { s.first_size = 0; }, tvsErrBadAlloc},
    };
    for (const ContainerRow& row : rows) {
        // Built anew for each row, so the change of one row cannot leak into the next.
        ContainerSpec spec;
        spec.databases = {db, db};
        row.change(spec);
        EXPECT_EQ(LoadContainer(tvs_fixture::Container(spec)), row.result) << row.name;
    }
    const Bytes good = tvs_fixture::Container(std::vector<Bytes>{db});
    // Six bytes hold the magic and two bytes more, so the header is cut short after a correct
    // start.
    EXPECT_EQ(LoadContainer(Bytes(good.begin(), good.begin() + 6)), tvsErrNotEnough);
    TvsRevocationContainer* c = nullptr;
    // The three argument checks come one at a time: size 0 with a valid pointer, a null pointer
    // with a size, and no place for the result.
    EXPECT_EQ(TvsRevocationLoadContainer(good.data(), 0, &c), tvsErrInvalidArgument);
    EXPECT_EQ(TvsRevocationLoadContainer(nullptr, 10, &c), tvsErrInvalidArgument);
    EXPECT_EQ(TvsRevocationLoadContainer(good.data(), static_cast<std::uint32_t>(good.size()), nullptr),
              tvsErrInvalidArgument);
}

TEST(TvsRevocationDb, ReadsItsHeaderAndHierarchyId) {
    const Bytes bytes = tvs_fixture::Database(Listing());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), tvs_test::Text("BDRT"));
    const std::uint8_t* id = nullptr;
    std::uint32_t n = 0;
    // Works on the raw bytes without loading the database, so the owner of a database can be found
    // before its remaining layout is checked.
    ASSERT_EQ(TvsRevocationGetHierarchyId(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &id, &n),
              0);
    EXPECT_EQ(Bytes(id, id + n), (Bytes{0x7A, 0x01}));
    // The returned pointer leads into the caller's bytes and is no copy, so it is valid only as
    // long as they are. The field ends at byte 80: an id of 2 bytes starts at 80 - 2 = 78.
    EXPECT_EQ(id, bytes.data() + 78); // right-aligned in the 64-byte field

    TvsRevocationDb* db = nullptr;
    ASSERT_EQ(LoadDb(bytes, &db), 0);
    std::uint64_t issued = 0;
    ASSERT_EQ(TvsRevocationGetDbInfo(db, &id, &n, &issued), 0);
    EXPECT_EQ(Bytes(id, id + n), (Bytes{0x7A, 0x01}));
    EXPECT_EQ(issued, 0x0123456789ABCDEFull);
    // Read straight from the structure, as the order flag that the load has worked out.
    EXPECT_EQ(db->sorted, 1);
    EXPECT_EQ(TvsRevocationFreeDb(db), 0);

    DatabaseSpec empty_id = Listing();
    empty_id.hierarchy_id.clear();
    const Bytes anonymous = tvs_fixture::Database(empty_id);
    // An empty id is accepted and reported as length 0, not as an error, so callers have to expect
    // it.
    ASSERT_EQ(
        TvsRevocationGetHierarchyId(anonymous.data(), static_cast<std::uint32_t>(anonymous.size()), &id, &n),
        0);
    EXPECT_EQ(n, 0u);

    TvsRevocationContainer* container = nullptr;
    const Bytes c = tvs_fixture::Container(std::vector<Bytes>{bytes});
    ASSERT_EQ(TvsRevocationLoadContainer(c.data(), static_cast<std::uint32_t>(c.size()), &container), 0);
    // A container is not a database.
    EXPECT_EQ(TvsRevocationGetDbInfo(reinterpret_cast<TvsRevocationDb*>(container), &id, &n, &issued),
              tvsErrInvalidArgument);
    // The free has to recognise that the handle is of another kind and leave it alone: the
    // container is still in use and is freed properly at the end of the test.
    EXPECT_EQ(TvsRevocationFreeDb(reinterpret_cast<TvsRevocationDb*>(container)), tvsErrInvalidArgument);
    EXPECT_EQ(TvsRevocationFreeDb(nullptr), tvsErrInvalidArgument);
    TvsRevocationFreeContainer(container);
}

// Holds two results because two functions read the same bytes to different depths. Damage behind
// the id passes TvsRevocationGetHierarchyId and is refused only by the load; where the first
// function already refuses, the load gives the same code.
struct DbRow {
    const char* name;
    std::function<void(DatabaseSpec&)> change;
    TvsResult header; // of TvsRevocationGetHierarchyId
    TvsResult load;
};

TEST(TvsRevocationDb, RefusesEveryBrokenLayoutRule) {
    // The limits follow from the layout. The id field ends at 80, so a size of 79 fails in both
    // functions; the 8-byte issue time ends at 88, so 85 fails only in the load. Of the wrapping
    // values, 0x15555556 x 12 is 2^32 + 8 and would pass as 8, and a key length of 0xFFFFFFF8 plus
    // 8 would become 0.
    const DbRow rows[] = {
        {"wrong magic", [](DatabaseSpec& s) { s.magic = 0x54524443; }, tvsErrInvalidFormat,
         tvsErrInvalidFormat},
        {"wrong version", [](DatabaseSpec& s) { s.version = 0x00010001; }, tvsErrInvalidFormat,
         tvsErrInvalidFormat},
        {"S past the bytes", [](DatabaseSpec& s) { s.size = 0x10000; }, tvsErrInvalidArgument,
         tvsErrInvalidArgument},
        {"L of 65", [](DatabaseSpec& s) { s.id_length = 65; }, tvsErrInvalidArgument, tvsErrInvalidArgument},
        {"S of 79", [](DatabaseSpec& s) { s.size = 79; }, tvsErrNotEnough, tvsErrNotEnough},
        {"S below the issue time", [](DatabaseSpec& s) { s.size = 85; }, tvsOk, tvsErrNotEnough},
        {"E below 92", [](DatabaseSpec& s) { s.directory = 88; }, tvsOk, tvsErrInvalidArgument},
        {"E past S", [](DatabaseSpec& s) { s.directory = 0xFFFFFFFE; }, tvsOk, tvsErrNotEnough},
        {"K x 12 past S", [](DatabaseSpec& s) { s.section_count = 0x15555556; }, tvsOk,
         tvsErrInvalidArgument},
        {"section over the directory", [](DatabaseSpec& s) { s.section_offset = 100; }, tvsOk,
         tvsErrInvalidArgument},
        {"section past S", [](DatabaseSpec& s) { s.section_length = 0xFFFFFF00; }, tvsOk,
         tvsErrInvalidArgument},
        {"section below its header", [](DatabaseSpec& s) { s.section_length = 4; }, tvsOk, tvsErrNotEnough},
        {"section of another type", [](DatabaseSpec& s) { s.section_type = 2; }, tvsOk, tvsErrInvalidFormat},
        {"G x 12 past the section", [](DatabaseSpec& s) { s.group_count = 100; }, tvsOk, tvsErrInvalidFormat},
        {"G x 12 wraps", [](DatabaseSpec& s) { s.group_count = 0x15555556; }, tvsOk, tvsErrInvalidFormat},
        {"k + 8 wraps", [](DatabaseSpec& s) { s.first_group.key_length = 0xFFFFFFF8; }, tvsOk,
         tvsErrInvalidFormat},
        {"n x (k + 8) wraps",
         [](DatabaseSpec& s) {
             // Each entry takes 8 + 8 = 16 bytes, and 16 x 0x10000000 is exactly 2^32. Cut to 32
             // bits the product is 0, which would fit into any section.
             s.first_group.key_length = 8;
             s.first_group.count = 0x10000000;
         },
         tvsOk, tvsErrInvalidFormat},
        {"o past the section", [](DatabaseSpec& s) { s.first_group.offset = 0xFFFFFFF0; }, tvsOk,
         tvsErrInvalidFormat},
        {"section without groups", [](DatabaseSpec& s) { s.group_count = 0; }, tvsOk, tvsErrBadAlloc},
        {"group without entries", [](DatabaseSpec& s) { s.first_group.count = 0; }, tvsOk, tvsErrBadAlloc},
    };
    for (const DbRow& row : rows) {
        // A fresh copy of the valid listing, so that only the row's own change can cause the
        // refusal.
        DatabaseSpec spec = Listing();
        row.change(spec);
        const Bytes bytes = tvs_fixture::Database(spec);
        const std::uint8_t* id = nullptr;
        std::uint32_t n = 0;
        EXPECT_EQ(
            TvsRevocationGetHierarchyId(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &id, &n),
            row.header)
            << row.name;
        TvsRevocationDb* db = nullptr;
        EXPECT_EQ(LoadDb(bytes, &db), row.load) << row.name;
        if (row.load == tvsOk)
            TvsRevocationFreeDb(db);
    }
    // The signature section's (d + s) x n + o.
    DatabaseSpec signatures;
    signatures.hierarchy_id = {0x01};
    signatures.signatures = {{1, Bytes(32, 1), {0x01}}};
    // The remainder of 29 is below the 33 bytes that the single entry takes, so a product cut to
    // 32 bits would look as if it fitted.
    signatures.first_group.count = 0x07C1F07D; // (32 + 1) x n is 2^32 + 29
    TvsRevocationDb* db = nullptr;
    EXPECT_EQ(LoadDb(tvs_fixture::Database(signatures), &db), tvsErrInvalidFormat);
}

// Asks both a sorted and an unsorted database the same questions, as the search must find and miss
// the same keys in either.
TEST(TvsRevocationDb, FindsListedSerialsAndSignatures) {
    for (bool unsorted : {false, true}) {
        DatabaseSpec spec = Listing();
        // The lists below are out of order in both passes; this flag decides whether the written
        // database is. With false the load still finds it sorted, so the writer puts the entries
        // in order itself.
        spec.unsorted = unsorted;
        // Out of order when unsorted: a larger key before the one looked for, the longer group first.
        spec.serials = {
            {{0x05, 0x05, 0x05}, t + 3}, {{0x20, 0x02}, t + 2}, {{0x20, 0x01}, t + 1}, {{0x10}, t}};
        spec.signatures = {{2, Bytes(64, 0xCC), {0x01}},
                           {1, Bytes(32, 0xBB), {0x7A, 0x03}},
                           {1, Bytes(32, 0xAA), {0x7A, 0x03}}};
        TvsRevocationDb* db = nullptr;
        ASSERT_EQ(LoadDb(tvs_fixture::Database(spec), &db), 0);
        EXPECT_EQ(db->sorted, unsorted ? 0 : 1);
        std::uint64_t when = 0;
        const Bytes listed{0x20, 0x01};
        ASSERT_EQ(TvsRevocationFindSerial(db, listed.data(), 2, &when), 0) << unsorted;
        EXPECT_EQ(when, t + 1);
        const Bytes first{0x10};
        ASSERT_EQ(TvsRevocationFindSerial(db, first.data(), 1, &when), 0);
        EXPECT_EQ(when, t);
        // The misses lie around the listed keys: 20 00 is below the smallest two-byte key and 20
        // 03 above the largest, 11 has the length of a listed key but another value, and 20 01 00
        // begins with a listed key but is longer. A match on a prefix or a search that runs past
        // its end would show here.
        for (const Bytes& missing :
             {Bytes{0x20, 0x00}, Bytes{0x20, 0x03}, Bytes{0x11}, Bytes{0x20, 0x01, 0x00}})
            EXPECT_EQ(TvsRevocationFindSerial(db, missing.data(), static_cast<std::uint32_t>(missing.size()),
                                              &when),
                      tvsErrNotFound);
        const Bytes serial{0x7A, 0x03};
        const Bytes aa(32, 0xAA), bb(32, 0xBB), cc(64, 0xCC), one{0x01};
        const TvsRevokedSignature hit{1, aa.data(), 32, serial.data(), 2};
        EXPECT_EQ(TvsRevocationFindSignature(db, &hit), 0) << unsorted;
        const TvsRevokedSignature hit512{2, cc.data(), 64, one.data(), 1};
        EXPECT_EQ(TvsRevocationFindSignature(db, &hit512), 0);
        // The digest and the serial are both listed, but under algorithm 1, so the algorithm must
        // be part of the match.
        const TvsRevokedSignature other_hash{2, aa.data(), 32, serial.data(), 2};
        EXPECT_EQ(TvsRevocationFindSignature(db, &other_hash), tvsErrNotFound);
        // The digest is listed, but for another signer. An entry revokes a signature only together
        // with the serial of its signer.
        const TvsRevokedSignature other_serial{1, bb.data(), 32, one.data(), 1};
        EXPECT_EQ(TvsRevocationFindSignature(db, &other_serial), tvsErrNotFound);
        // A key of length 0 is a wrong argument and not a miss, for serials and for digests alike.
        EXPECT_EQ(TvsRevocationFindSerial(db, listed.data(), 0, &when), tvsErrInvalidArgument);
        const TvsRevokedSignature empty{1, aa.data(), 0, serial.data(), 2};
        EXPECT_EQ(TvsRevocationFindSignature(db, &empty), tvsErrInvalidArgument);
        EXPECT_EQ(TvsRevocationFindSerial(nullptr, listed.data(), 2, &when), tvsErrInvalidArgument);
        TvsRevocationFreeDb(db);
    }
}

// A database that has neither a serial nor a signature section is valid, and a lookup in it gives
// the plain "not found" instead of an error.
TEST(TvsRevocationDb, ListsNothingWithoutItsSections) {
    DatabaseSpec spec;
    spec.hierarchy_id = {0x01};
    spec.other_sections = {7};
    TvsRevocationDb* db = nullptr;
    ASSERT_EQ(LoadDb(tvs_fixture::Database(spec), &db), 0);
    std::uint64_t when = 0;
    const Bytes serial{0x10};
    EXPECT_EQ(TvsRevocationFindSerial(db, serial.data(), 1, &when), tvsErrNotFound);
    TvsRevocationFreeDb(db);
}

} // namespace
