/*
 * Provides a 16-byte identifier that stays the same across runs. The constructor loads it from
 * storage and, if the record is still all zeros, parses a fresh UUID's text into bytes, saves them
 * and only then adopts them. Later reads are plain copies from memory.
 */
#include "bl_globals.h"

#include "bridge_services.h"
#include "generic_factory_registration.h"

#include <QUuid>

#include <cstdio>
#include <stdexcept>

namespace {

const oru::SerObjDescriptorImpl<BlGlobalsState> bl_globals_state_descriptor;
const oru::SerFieldInfo bl_globals_state_fields[] = {
    ORU_SER_FIELD(BlGlobalsState, pcid, oru::ser::type_binary, "pcid", oru::ser::flag_binary),
    oru::ser_fields_end,
};

bool isZero(const BlGlobalsState& state) {
    return state == BlGlobalsState();
}

} // namespace

const oru::StructMetaInfo bl_globals_state_meta_info = {bl_globals_state_struct_id, "BlGlobalsState",
                                                        sizeof(BlGlobalsState), bl_globals_state_fields,
                                                        &bl_globals_state_descriptor};

void PcidFromUuidText(const QString& text, std::uint8_t (&pcid)[pcid_size]) {
    // Collects into a local buffer, so the caller's array stays unchanged if the text is rejected.
    std::uint8_t bytes[pcid_size] = {};
    std::uint32_t count = 0;
    char pair[3] = {0, 0, 0};
    int held = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool digit = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        // Braces and hyphens are skipped without resetting the pair. The text "{3f-2A" gives the
        // bytes 0x3F and 0x2A.
        if (!digit)
            continue;
        // Digits and upper-case letters sort below 'a', so this one comparison picks out the
        // lower-case letters.
        pair[held++] = static_cast<char>(u >= u'a' ? u - u'a' + u'A' : u);
        if (held < 2)
            continue;
        held = 0;
        unsigned int value = 0;
        if (std::sscanf(pair, "%02X", &value) != 1)
            throw std::runtime_error("Invalid GUID. Format failed");
        // Must come before the write below, which would otherwise run past the buffer.
        if (count == pcid_size)
            throw std::runtime_error("Invalid GUID. Too much hexes");
        bytes[count++] = static_cast<std::uint8_t>(value);
    }
    // A lone last digit never forms a byte: 31 digits give 15 bytes and fail here.
    if (count != pcid_size)
        throw std::runtime_error("Invalid GUID. Not enough hexes");
    std::memcpy(pcid, bytes, sizeof bytes);
}

BlGlobalsImpl::BlGlobalsImpl(oru::IServiceLocator* locator)
    : CompositeServiceStrategyHelper(locator) {
    m_storage.Initialize(locator);
    m_storage.LoadNode(bl_globals_node, &m_state, &bl_globals_state_meta_info);
    if (isZero(m_state)) {
        BlGlobalsState made;
        PcidFromUuidText(QUuid::createUuid().toString(), made.pcid);
        // If saving throws, construction fails, so an identifier that was not stored is never
        // handed out.
        m_storage.SaveNode(bl_globals_node, &made, &bl_globals_state_meta_info);
        m_state = made;
    }
}

oru::ResultCode BlGlobalsImpl::GetPcid(std::uint8_t* pcid) {
    if (!pcid)
        return oru::codes::invalid_argument;
    // The caller's buffer must have room for all 16 bytes; no size is passed to check.
    std::memcpy(pcid, m_state.pcid, sizeof m_state.pcid);
    return oru::codes::no_error;
}

namespace bridge {

oru::ResultCode RegisterBlGlobalsFactory(oru::IServiceLocator* locator) noexcept {
    return RegisterGenericObjectFactory<BlGlobalsImpl>(locator, clsids::bl_globals);
}

} // namespace bridge
