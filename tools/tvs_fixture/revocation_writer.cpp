/*
 * Serializes revocation databases and the containers that hold them into little-endian bytes.
 * Database groups the revoked entries by hash and by the lengths of their parts, sorts them unless
 * told not to, renders each kind as a section and places the sections behind a directory of types,
 * lengths and offsets. Container does the same with finished databases. Sizes and offsets are
 * computed from the real data, and an override replaces just the stored number, so a broken field
 * leaves the rest of the layout as it was.
 */
#include "revocation_writer.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace tvs_fixture {

namespace {

void Put32(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put64(Bytes& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Patches a value already reserved in the buffer; at + 4 must not exceed its size, since nothing
// is appended.
void Set32(Bytes& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A group: its header fields and its entries' bytes.
struct Group {
    std::vector<std::uint32_t> fields; // without the data offset
    std::vector<Bytes> entries;
};

// A section of `type` holding the groups: type, G, the group directory, then each group's data.
Bytes Section(std::uint32_t type, const std::vector<Group>& groups, const DatabaseSpec& spec, bool first) {
    Bytes out;
    Put32(out, first && spec.section_type ? *spec.section_type : type);
    Put32(out, first && spec.group_count ? *spec.group_count : static_cast<std::uint32_t>(groups.size()));
    // Groups of one section share a type and so a field count, which is why the first one sizes
    // every directory entry: 12 bytes for type 1, 20 for type 2.
    const std::size_t header = groups.empty() ? 0 : groups[0].fields.size() * 4 + 8; // fields, n, o
    std::size_t data = 8 + header * groups.size();
    Bytes tail;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<std::uint32_t> f = groups[g].fields;
        std::uint32_t count = static_cast<std::uint32_t>(groups[g].entries.size());
        // Offsets count from the section's start. One type 1 group with a single two-octet serial
        // starts at 8 + 12 = 20 and makes a 30-byte section. The overrides below change the stored
        // numbers, not the data laid out.
        std::uint32_t offset = static_cast<std::uint32_t>(data + tail.size());
        if (first && g == 0) {
            if (type == 1 && spec.first_group.key_length)
                f[0] = *spec.first_group.key_length;
            if (spec.first_group.count)
                count = *spec.first_group.count;
            if (spec.first_group.offset)
                offset = *spec.first_group.offset;
        }
        // Type 1 {k, n, o}; type 2 {hash, d, s, n, o}.
        for (std::uint32_t v : f)
            Put32(out, v);
        Put32(out, count);
        Put32(out, offset);
        for (const Bytes& e : groups[g].entries)
            tail.insert(tail.end(), e.begin(), e.end());
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

std::vector<Group> SerialGroups(const DatabaseSpec& spec) {
    std::vector<Group> groups;
    std::map<std::uint32_t, std::size_t> index;
    for (const RevokedSerial& r : spec.serials) {
        const std::uint32_t k = static_cast<std::uint32_t>(r.serial.size());
        // Serials of one length share a group, and the index remembers its position. Sorting moves
        // the groups, so it has to wait until all entries are placed.
        if (!index.count(k)) {
            index[k] = groups.size();
            groups.push_back(Group{{k}, {}});
        }
        Bytes e = r.serial;
        Put64(e, r.time);
        groups[index[k]].entries.push_back(e);
    }
    if (!spec.unsorted) {
        std::sort(groups.begin(), groups.end(),
                  [](const Group& a, const Group& b) { return a.fields < b.fields; });
        for (Group& g : groups)
            std::sort(g.entries.begin(), g.entries.end(), [&](const Bytes& a, const Bytes& b) {
                // Compares the serial octets alone, leaving out the 8 bytes of time after them.
                // Duplicates are kept, in no fixed order.
                return std::lexicographical_compare(a.begin(), a.begin() + g.fields[0], b.begin(),
                                                    b.begin() + g.fields[0]);
            });
    }
    return groups;
}

std::vector<Group> SignatureGroups(const DatabaseSpec& spec) {
    std::vector<Group> groups;
    std::map<std::vector<std::uint32_t>, std::size_t> index;
    for (const RevokedSignature& r : spec.signatures) {
        const std::vector<std::uint32_t> key{r.hash, static_cast<std::uint32_t>(r.digest.size()),
                                             static_cast<std::uint32_t>(r.serial.size())};
        if (!index.count(key)) {
            index[key] = groups.size();
            groups.push_back(Group{key, {}});
        }
        groups[index[key]].entries.push_back(Concat({r.digest, r.serial}));
    }
    if (!spec.unsorted) {
        // Vectors compare element by element, so groups go by hash, then digest length, then
        // serial length.
        std::sort(groups.begin(), groups.end(),
                  [](const Group& a, const Group& b) { return a.fields < b.fields; });
        for (Group& g : groups)
            std::sort(g.entries.begin(), g.entries.end());
    }
    return groups;
}

} // namespace

// Example: 1601-01-02 00:00:00 is one day, 86400 seconds, so 864000000000 ticks. The arguments
// must form a valid date from 1601 on; they aren't checked.
std::uint64_t Ticks(int year, int month, int day, int hour, int minute, int second) {
    // Days from 1601-01-01 by counting whole years and months.
    auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    static const int days_in_month[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::uint64_t days = 0;
    for (int y = 1601; y < year; ++y)
        days += leap(y) ? 366 : 365;
    for (int m = 1; m < month; ++m)
        days += days_in_month[m - 1] + (m == 2 && leap(year) ? 1 : 0);
    days += static_cast<std::uint64_t>(day - 1);
    return (((days * 24 + hour) * 60 + minute) * 60 + second) * 10000000ull;
}

Bytes Database(const DatabaseSpec& spec) {
    std::vector<std::pair<std::uint32_t, Bytes>> sections;
    // The first-section overrides go to section 1 if there are serials, else to section 2.
    bool first = true;
    if (!spec.serials.empty()) {
        sections.emplace_back(1, Section(1, SerialGroups(spec), spec, first));
        first = false;
    }
    if (!spec.signatures.empty()) {
        sections.emplace_back(2, Section(2, SignatureGroups(spec), spec, first));
        first = false;
    }
    for (std::uint32_t type : spec.other_sections) {
        Bytes s;
        Put32(s, type);
        Put32(s, 0);
        sections.emplace_back(type, s);
    }
    Bytes out;
    Put32(out, spec.magic ? *spec.magic : 0x54524442u);
    Put32(out, spec.version ? *spec.version : 0x00010000u);
    Put32(out, 0); // S, set below
    // The identifier is right-aligned in a 64-byte field: two octets follow 62 zeros. A longer one
    // keeps its first 64 octets.
    const std::size_t id_length = spec.hierarchy_id.size() > 64 ? 64 : spec.hierarchy_id.size();
    Put32(out, spec.id_length ? *spec.id_length : static_cast<std::uint32_t>(id_length));
    Bytes field(64 - id_length, 0);
    field.insert(field.end(), spec.hierarchy_id.begin(), spec.hierarchy_id.begin() + id_length);
    out.insert(out.end(), field.begin(), field.end());
    Put64(out, spec.issue_time);
    // 16 bytes of leading fields, the 64-byte identifier, 8 of issue time and this offset itself
    // make 92.
    const std::uint32_t directory = 92;
    Put32(out, spec.directory ? *spec.directory : directory);
    Put32(out, spec.section_count ? *spec.section_count : static_cast<std::uint32_t>(sections.size()));
    // The first section follows the count and the 12-byte directory entries; with one section that
    // is 92 + 4 + 12 = 108.
    std::size_t at = directory + 4 + 12 * sections.size();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        Put32(out, sections[i].first);
        const std::uint32_t length = static_cast<std::uint32_t>(sections[i].second.size());
        Put32(out, i == 0 && spec.section_length ? *spec.section_length : length);
        Put32(out, i == 0 && spec.section_offset ? *spec.section_offset : static_cast<std::uint32_t>(at));
        // Advances by the real length, so overriding the first entry leaves the later ones
        // correct.
        at += length;
    }
    for (const auto& s : sections)
        out.insert(out.end(), s.second.begin(), s.second.end());
    Set32(out, 8, spec.size ? *spec.size : static_cast<std::uint32_t>(out.size()));
    return out;
}

Bytes Container(const ContainerSpec& spec) {
    Bytes out;
    Put32(out, spec.magic ? *spec.magic : 0x54444243u);
    Put32(out, spec.version ? *spec.version : 0x00010000u);
    Put32(out, 0); // T, set below
    const std::uint32_t directory = 16;
    Put32(out, spec.directory ? *spec.directory : directory);
    Put32(out, spec.count ? *spec.count : static_cast<std::uint32_t>(spec.databases.size()));
    // With one database, its data starts at 16 + 4 + 8 = 28.
    std::size_t at = directory + 4 + 8 * spec.databases.size();
    for (std::size_t i = 0; i < spec.databases.size(); ++i) {
        const std::uint32_t size = static_cast<std::uint32_t>(spec.databases[i].size());
        Put32(out, i == 0 && spec.first_size ? *spec.first_size : size);
        Put32(out, i == 0 && spec.first_offset ? *spec.first_offset : static_cast<std::uint32_t>(at));
        at += size;
    }
    for (const Bytes& d : spec.databases)
        out.insert(out.end(), d.begin(), d.end());
    Set32(out, 8, spec.total ? *spec.total : static_cast<std::uint32_t>(out.size()));
    // Added after the total is stored, so the total doesn't count these zeros.
    out.insert(out.end(), spec.trailing, 0);
    return out;
}

Bytes Container(const std::vector<Bytes>& databases) {
    ContainerSpec spec;
    spec.databases = databases;
    return Container(spec);
}

} // namespace tvs_fixture
