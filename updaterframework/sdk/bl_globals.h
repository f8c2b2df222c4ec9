// BlGlobalsImpl: the machine identifier service (class 0xfbec4be4, IReplivoBlGlobals). The PCID is
// read from the node "BLGlobals" of its persistent storage; when there is none, or it holds 16 zero
// bytes, a new one is made from a random UUID and saved once. A PCID read back is never rewritten.
//
// Made on the locator's allocator by an oru::GenericObjectFactory; the count starts at 1. The PCID
// does not change after construction, so GetPcid needs no lock.
#pragma once

#include "ireplivo_bl_globals.h"
#include "orv_tools/persistent_storage_helper.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/ser_descriptor.h"

#include <QString>

#include <cstdint>
#include <cstring>

// The persisted record: one fixed-size binary field "pcid".
struct BlGlobalsState {
    std::uint8_t pcid[pcid_size] = {};

    friend bool operator==(const BlGlobalsState& a, const BlGlobalsState& b) {
        return std::memcmp(a.pcid, b.pcid, sizeof a.pcid) == 0;
    }
};
static_assert(sizeof(BlGlobalsState) == 16, "the machine identifier record is 16 bytes");

constexpr std::uint32_t bl_globals_state_struct_id = 0xd0f87658;
constexpr const char bl_globals_node[] = "BLGlobals";
extern const oru::StructMetaInfo bl_globals_state_meta_info;

class BlGlobalsImpl : public oru::CompositeServiceStrategyHelper, public IReplivoBlGlobals {
public:
    using interfaces = oru::interface_list<IReplivoBlGlobals>;

    // Loads or makes the PCID; throws what the storage steps and the UUID text raise.
    explicit BlGlobalsImpl(oru::IServiceLocator* locator);
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::ResultCode GetPcid(std::uint8_t* pcid) override;

protected:
    ~BlGlobalsImpl() = default;

private:
    BlGlobalsState m_state;
    orv_tools::PersistentStorageHelper m_storage;
};

// The 16 bytes of a UUID's text form: its hexadecimal digits in text order, upper-cased, read in pairs
// with "%02X". Throws std::runtime_error "Invalid GUID. Format failed" for a pair that does not parse,
// "Invalid GUID. Too much hexes" for a seventeenth byte, "Invalid GUID. Not enough hexes" for fewer
// than 16.
void PcidFromUuidText(const QString& text, std::uint8_t (&pcid)[pcid_size]);
