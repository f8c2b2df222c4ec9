// The stages of an update run: how the update processor turns the download map that the update-object
// manager built into the component filters and stage weights of the engine's universal update task.
#pragma once

#include "updateobjects/updateobject.h"
#include "updater/component_filter.h"

#include "rtl/allocator.h"
#include "rtl/vector.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace update_processor {

// The product's text in every standard and target filter: "App=TRP 4.1.0.474:Lang=" + language +
// ":Target=" + N, where N = (W0 XOR W2) AND 0x3FFFF of the machine identifier's little-endian words at
// bytes 0-3 and 8-11, in decimal.
QString makeAppText(const QString& language, const std::uint8_t* pcid);

// The download language of kind-1 filters: DownloadLocalizations up to its first ":".
QString downloadLanguage(const QString& downloadLocalizations);

struct FilterInput {
    QString appText;
    QString downloadLanguage;
    updater::RetranslationFilterValue retranslation; // the template, its text empty
};

// The description of a filter value's struct id (oru::GetStructMetaInfo over the locator in a run);
// it throws when the id is not registered.
using MetaLookup = std::function<const oru::StructMetaInfo*(std::uint32_t structId)>;

// Appends one filter and its weight per entry of the map, keys in ascending order and the entries of
// a key in the map's order, leaving out entries with no components unless they are of kind 2. Values
// are copied into blocks of `owner` through their descriptions. Throws what the lookup and the copies
// throw; what was appended stays.
void buildFilters(const UpdateObjectMap& request, const FilterInput& input, const MetaLookup& lookup,
                  oru::IAllocator* owner, oru::types::vector_t<updater::ComponentFilter>& filters,
                  oru::types::vector_t<std::uint32_t>& weights);

} // namespace update_processor
