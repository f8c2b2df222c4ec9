// The parsed catalog content: hash sets, their digests and the digests' attributes, in arrays that
// grow, when full, to count / 16 + count + 8 entries.
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_cms.h"

#include <cstdint>

namespace {

// Arrays of the content start with room for this many elements.
constexpr std::uint64_t first_capacity = 8;

// Starts a new current set without digests. OnDigest fills the last set in the array, so this has
// to come before the digests belonging to it.
int OnHashSet(void* context, const TvsAlgorithmIdentifier* algorithm) {
    auto* c = static_cast<TvsCatalogContent*>(context);
    // The count is widened before 1 is added, so the sum cannot wrap in 32 bits.
    if (!TvsGrowArray(&c->sets, &c->capacity, std::uint64_t{c->count} + 1, first_capacity))
        return tvsParseOutOfMemory;
    c->sets[c->count++] = TvsCatalogContentHashSet{*algorithm, nullptr, 0, 0};
    return tvsParseOk;
}

int OnDigest(void* context, const TvsSlice* digest) {
    auto* c = static_cast<TvsCatalogContent*>(context);
    TvsCatalogContentHashSet& set = c->sets[c->count - 1];
    if (!TvsGrowArray(&set.entries, &set.capacity, std::uint64_t{set.count} + 1, first_capacity))
        return tvsParseOutOfMemory;
    // The slice is stored, not the bytes it points at, so those bytes have to outlive the content.
    set.entries[set.count++] = TvsCatalogDigestEntry{*digest, nullptr, 0, 0};
    return tvsParseOk;
}

int OnAttribute(void* context, const TvsSlice* type, const TvsSlice* value) {
    auto* c = static_cast<TvsCatalogContent*>(context);
    // The attribute goes to the last digest of the last set, so both must have been reported
    // before it.
    TvsCatalogContentHashSet& set = c->sets[c->count - 1];
    TvsCatalogDigestEntry& entry = set.entries[set.count - 1];
    if (!TvsGrowArray(&entry.attributes, &entry.attribute_capacity, std::uint64_t{entry.attribute_count} + 1,
                      first_capacity))
        return tvsParseOutOfMemory;
    entry.attributes[entry.attribute_count++] = TvsCatalogDigestAttribute{*type, *value};
    return tvsParseOk;
}

} // namespace

// Elements are appended while the bytes are read, so a failed load can leave the content partly
// filled; the caller releases it in either case. The content must be empty or validly filled
// beforehand.
int TvsCatalogContentLoad(TvsCatalogContent* content, const TvsSlice* bytes) {
    if (!content || !bytes)
        return tvsParseMissingArgument;
    const TvsCatalogContentVisitor visitor = {content, OnHashSet, OnDigest, OnAttribute};
    return AsndReadCatalogContent(bytes, &visitor);
}

void TvsCatalogContentRelease(TvsCatalogContent* content) {
    if (!content)
        return;
    // Frees from the inside out, since the attribute arrays are reached only through the entries
    // and the entries only through the sets. The content ends up empty and can be loaded again.
    for (std::uint32_t i = 0; i < content->count; ++i) {
        TvsCatalogContentHashSet& set = content->sets[i];
        for (std::uint32_t j = 0; j < set.count; ++j)
            TvsFree(set.entries[j].attributes);
        TvsFree(set.entries);
    }
    TvsFree(content->sets);
    *content = TvsCatalogContent{};
}
