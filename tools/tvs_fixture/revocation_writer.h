// Revocation databases ("TRDB", file bytes "BDRT") and containers ("TDBC", file bytes "CBDT"): little-
// endian layouts written field by field, sorted as the format prescribes unless asked otherwise, with
// an override for every field the layout tests break.
#pragma once

#include "der_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvs_fixture {

// 100 ns ticks since 1601-01-01 00:00:00 UTC of a UTC calendar time.
std::uint64_t Ticks(int year, int month, int day, int hour, int minute, int second);

struct RevokedSerial {
    Bytes serial; // INTEGER content octets
    std::uint64_t time;
};

struct RevokedSignature {
    std::uint32_t hash = 1; // 1 Streebog 256, 2 Streebog 512
    Bytes digest;
    Bytes serial; // the signer's
};

// Overrides of one group's fields.
struct GroupOverride {
    std::optional<std::uint32_t> key_length; // k (type 1)
    std::optional<std::uint32_t> count;      // n
    std::optional<std::uint32_t> offset;     // o
};

struct DatabaseSpec {
    Bytes hierarchy_id; // the root's serial number octets
    std::uint64_t issue_time = 0;
    std::vector<RevokedSerial> serials;        // section 1 (none: no section)
    std::vector<RevokedSignature> signatures;  // section 2 (none: no section)
    std::vector<std::uint32_t> other_sections; // empty sections of further types, after 1 and 2
    bool unsorted = false;                     // groups and entries in the order given instead of sorted
    // Layout deviations.
    std::optional<std::uint32_t> magic, version, size, id_length, directory, section_count;
    std::optional<std::uint32_t> section_type;   // the type stored in the first section itself
    std::optional<std::uint32_t> group_count;    // of the first section
    std::optional<std::uint32_t> section_length; // of the first section's directory entry
    std::optional<std::uint32_t> section_offset; // of the first section's directory entry
    GroupOverride first_group;                   // of the first section
};

// The database's S bytes (without a signature block).
Bytes Database(const DatabaseSpec& spec);

struct ContainerSpec {
    std::vector<Bytes> databases;
    std::optional<std::uint32_t> magic, version, total, directory, count;
    std::optional<std::uint32_t> first_size, first_offset; // the first directory entry
    std::size_t trailing = 0;                              // bytes after T
};

Bytes Container(const ContainerSpec& spec);
// A well-formed container of the databases.
Bytes Container(const std::vector<Bytes>& databases);

} // namespace tvs_fixture
