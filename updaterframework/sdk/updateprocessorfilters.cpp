/*
 * Turns the download map into two parallel vectors, where a filter and its weight are appended in
 * the same pass and so share an index offset. For each entry, buildFilters assembles a text, picks
 * the value structure by the entry's type and copies the filled value into memory of the given
 * allocator. The product text and the download language arrive ready-made in the input, and
 * makeAppText and downloadLanguage produce texts of these forms. No state is kept between calls.
 */
#include "updateprocessorfilters.h"

#include "util/qt_string.h"

namespace update_processor {

namespace {

const QString standard_index = QStringLiteral("index/u1901g.xml");

// Gives the same number on any host byte order and needs no alignment: bytes 1, 2, 0, 0 give 513.
// Each byte is widened before its shift, because a high byte shifted as a signed int could
// overflow.
std::uint32_t littleEndianWord(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
           std::uint32_t(bytes[3]) << 24;
}

void setSwitches(std::uint8_t (&switches)[4]) {
    switches[0] = 0;
    switches[1] = 1;
    switches[2] = 1;
    switches[3] = 1;
}

// The values are locals of the switch cases, so the filter needs a copy that outlives them. The id
// must describe the type passed in; the compiler cannot check that match.
template <class Value>
oru::anyptr_t copyValue(const Value& value, std::uint32_t structId, const MetaLookup& lookup,
                        oru::IAllocator* owner) {
    return oru::anyptr_t::MakeCopy(&value, lookup(structId), owner);
}

} // namespace

QString makeAppText(const QString& language, const std::uint8_t* pcid) {
    // Reads up to byte 11, so the identifier must hold at least 12 bytes. The mask keeps the low
    // 18 bits, a range of 0 to 262143: words 0x40005 and 3 give 0x40006, masked to 6.
    const std::uint32_t target = (littleEndianWord(pcid) ^ littleEndianWord(pcid + 8)) & 0x3FFFF;
    return QStringLiteral("App=TRP 4.1.0.474:Lang=") + language + QStringLiteral(":Target=") +
           QString::number(target);
}

QString downloadLanguage(const QString& downloadLocalizations) {
    const int colon = downloadLocalizations.indexOf(QLatin1Char(':'));
    // "en:de" gives "en", a text without a colon is returned whole, and ":de" gives an empty text.
    return colon < 0 ? downloadLocalizations : downloadLocalizations.left(colon);
}

void buildFilters(const UpdateObjectMap& request, const FilterInput& input, const MetaLookup& lookup,
                  oru::IAllocator* owner, oru::types::vector_t<updater::ComponentFilter>& filters,
                  oru::types::vector_t<std::uint32_t>& weights) {
    for (auto entry = request.constBegin(); entry != request.constEnd(); ++entry) {
        const UpdateObject& object = entry.value();
        // Skipping happens before either vector is touched, so filters and weights stay aligned.
        if (object.components.isEmpty() && object.type != 2)
            continue;
        updater::ComponentFilter filter;
        filter.index_path = ToOruString(entry.key());
        filter.flag_a = 1;
        // Depends on the path alone, so an entry of any type with this key keeps the option; the
        // switch below never clears it.
        if (entry.key() == standard_index) {
            filter.option = updater::filter_option_target;
            filter.option_set = true;
        }
        QString text;
        // Components "A" and filters "B" give "ComponentID=A:B".
        if (!object.components.isEmpty())
            text = QStringLiteral("ComponentID=") + object.components;
        if (!object.filters.isEmpty())
            text += QLatin1Char(':') + object.filters;
        switch (object.type) {
        case 2: {
            updater::TargetFilterValue value;
            // Only the product text is used here; the component text built above does not enter a
            // target filter.
            value.text = ToOruString(input.appText);
            setSwitches(value.switches);
            value.target_kind = 1;
            filter.value = copyValue(value, updater::target_filter_value_struct_id, lookup, owner);
            filter.option = updater::filter_option_target;
            filter.option_set = true;
            break;
        }
        case 1: {
            // Starts from a copy of the template, so its other members carry over and the shared
            // input stays unchanged for the next entry.
            updater::RetranslationFilterValue value = input.retranslation;
            value.text = ToOruString(text + QStringLiteral(":Lang=") + input.downloadLanguage);
            filter.value = copyValue(value, updater::retranslation_filter_value_struct_id, lookup, owner);
            filter.flag_a = 0;
            break;
        }
        case 0: {
            updater::StandardFilterValue value;
            value.text =
                ToOruString(text.isEmpty() ? input.appText : input.appText + QLatin1Char(':') + text);
            setSwitches(value.switches);
            value.own_components = 1;
            value.retranslate = 0;
            filter.value = copyValue(value, updater::standard_filter_value_struct_id, lookup, owner);
            break;
        }
        // Another type still yields a filter and a weight, but the filter carries no value.
        default:
            break;
        }
        weights.push_back(static_cast<std::uint32_t>(object.weight));
        filters.push_back(std::move(filter));
    }
}

} // namespace update_processor
