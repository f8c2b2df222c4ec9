// TrpcLastUpdateImpl: the last configuration update record (class 0x39967339, ITrpcLastUpdate), kept
// in the node "TrpcLastUpdate" of its persistent storage. Every SetLastUpdateDate saves, also when
// the date is unchanged, and keeps the date only when the save succeeded.
//
// Made on the locator's allocator by an oru::GenericObjectFactory; the count starts at 1. No lock:
// the update processor calls it on the application thread.
#pragma once

#include "itrpc_last_update.h"
#include "orv_tools/persistent_storage_helper.h"

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "rtl/ser_descriptor.h"

#include <cstdint>

struct TrpcLastUpdateStruct {
    std::uint32_t date = 0;

    friend bool operator==(const TrpcLastUpdateStruct& a, const TrpcLastUpdateStruct& b) {
        return a.date == b.date;
    }
};
static_assert(sizeof(TrpcLastUpdateStruct) == 4, "the last-update record is 4 bytes");

constexpr std::uint32_t trpc_last_update_struct_id = 0xe9aa8f6e;
constexpr const char trpc_last_update_node[] = "TrpcLastUpdate";
extern const oru::StructMetaInfo trpc_last_update_meta_info;

class TrpcLastUpdateImpl : public oru::CompositeServiceStrategyHelper, public ITrpcLastUpdate {
public:
    using interfaces = oru::interface_list<ITrpcLastUpdate>;

    // Loads the node (a missing one keeps 0); throws what the storage steps raise.
    explicit TrpcLastUpdateImpl(oru::IServiceLocator* locator);
    oru::ResultCode Initialize() noexcept { return oru::codes::no_error; }

    oru::ResultCode SetLastUpdateDate(std::uint32_t date) override;
    oru::ResultCode GetLastUpdateDate(std::uint32_t* date) override;

protected:
    ~TrpcLastUpdateImpl() = default;

private:
    TrpcLastUpdateStruct m_state;
    orv_tools::PersistentStorageHelper m_storage;
};
