/*
 * Finds one item in a filter text by splitting twice with the same helper, first at ":" into items
 * and then at ";" into names.
 */
#include "filter_text.h"

namespace updater_engine {

namespace {

constexpr std::string_view component_key = "ComponentID=";

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        const std::string_view part = text.substr(start, end == std::string_view::npos ? end : end - start);
        // Dropping empty parts makes doubled or trailing separators harmless: "A;;B;" gives A and
        // B.
        if (!part.empty())
            parts.emplace_back(part);
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

// The first matching item wins, and the key is compared with its case. "ComponentID=" with no
// names gives an empty list, which differs from the nothing returned without the item.
std::optional<std::vector<std::string>> ComponentIds(std::string_view text) {
    for (const std::string& item : Split(text, ':'))
        if (std::string_view(item).substr(0, component_key.size()) == component_key)
            return Split(std::string_view(item).substr(component_key.size()), ';');
    return std::nullopt;
}

} // namespace updater_engine
