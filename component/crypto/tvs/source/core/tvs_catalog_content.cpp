// The parsed catalog content: hash sets, their digests and the digests' attributes, in arrays that
// grow, when full, to count / 16 + count + 8 entries.
#include "tvs/tvs_alloc.h"
#include "tvs/tvs_cms.h"

#include <cstdint>
#include <cstring>

namespace {

// Makes room for one more element in `*items` (count used of `*capacity`).
template <typename T>
bool Reserve(T** items, std::uint32_t count, std::uint32_t* capacity) {
    if (count < *capacity)
        return true;
    const std::uint64_t grown = std::uint64_t{count} / 16 + count + 8;
    if (grown > 0xFFFFFFFFull || grown * sizeof(T) > SIZE_MAX)
        return false;
    auto* bigger = static_cast<T*>(TvsAllocZero(static_cast<std::size_t>(grown * sizeof(T))));
    if (!bigger)
        return false;
    if (count)
        std::memcpy(bigger, *items, count * sizeof(T));
    TvsFree(*items);
    *items = bigger;
    *capacity = static_cast<std::uint32_t>(grown);
    return true;
}

int OnHashSet(void* context, const TvsAlgorithmIdentifier* algorithm) {
    auto* c = static_cast<TvsCatalogContent*>(context);
    if (!Reserve(&c->sets, c->count, &c->capacity))
        return tvsParseOutOfMemory;
    c->sets[c->count++] = TvsCatalogContentHashSet{*algorithm, nullptr, 0, 0};
    return tvsParseOk;
}

int OnDigest(void* context, const TvsSlice* digest) {
    auto* c = static_cast<TvsCatalogContent*>(context);
    TvsCatalogContentHashSet& set = c->sets[c->count - 1];
    if (!Reserve(&set.entries, set.count, &set.capacity))
        return tvsParseOutOfMemory;
    set.entries[set.count++] = TvsCatalogDigestEntry{*digest, nullptr, 0, 0};
    return tvsParseOk;
}

int OnAttribute(void* context, const TvsSlice* type, const TvsSlice* value) {
    auto* c = static_cast<TvsCatalogContent*>(context);
    TvsCatalogContentHashSet& set = c->sets[c->count - 1];
    TvsCatalogDigestEntry& entry = set.entries[set.count - 1];
    if (!Reserve(&entry.attributes, entry.attribute_count, &entry.attribute_capacity))
        return tvsParseOutOfMemory;
    entry.attributes[entry.attribute_count++] = TvsCatalogDigestAttribute{*type, *value};
    return tvsParseOk;
}

} // namespace

int TvsCatalogContentLoad(TvsCatalogContent* content, const TvsSlice* bytes) {
    if (!content || !bytes)
        return tvsParseMissingArgument;
    const TvsCatalogContentVisitor visitor = {content, OnHashSet, OnDigest, OnAttribute};
    return AsndReadCatalogContent(bytes, &visitor);
}

void TvsCatalogContentRelease(TvsCatalogContent* content) {
    if (!content)
        return;
    for (std::uint32_t i = 0; i < content->count; ++i) {
        TvsCatalogContentHashSet& set = content->sets[i];
        for (std::uint32_t j = 0; j < set.count; ++j)
            TvsFree(set.entries[j].attributes);
        TvsFree(set.entries);
    }
    TvsFree(content->sets);
    *content = TvsCatalogContent{};
}
