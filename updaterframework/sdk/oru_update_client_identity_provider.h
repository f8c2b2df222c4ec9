// OruUpdateClientIdentityProvider: who the update client is (class 0x4ca1e84c). Every call builds the
// record anew: product id 1489, product byte 0xFF, the PCID of IReplivoBlGlobals, version 4.1.0.474
// and three fixed words, and hands a copy made through the record description that the engine's
// module registers (struct id 0x6baf4409) with the provider's allocator.
//
// The count starts at 1. No lock: it reads only constants and the PCID.
#pragma once

#include "rtl/composite_service_strategy.h"
#include "rtl/object_impl.h"
#include "updater/update_client_identity.h"

#include <cstdint>

// The three fixed words at the end of the record. The engine receives them and nothing in the system
// reads them; these constants are ours, the same in every run and in both editions: "RPLV" as a
// little-endian word, the record's revision 1, and 0.
constexpr std::uint32_t identity_fixed_words[3] = {0x564c5052, 1, 0};

class OruUpdateClientIdentityProvider : public oru::CompositeServiceStrategyHelper,
                                        public updater::IUpdateClientIdentityProvider {
public:
    using interfaces = oru::interface_list<updater::IUpdateClientIdentityProvider>;

    // Takes the locator's allocator, tracer and the locator (throws oru::GetInterfaceException).
    explicit OruUpdateClientIdentityProvider(oru::IServiceLocator* locator);

    // 0 with the holder's old content released and the copy held; any failure (no machine identifier,
    // no description, memory) is traced and returned as its code, the holder unchanged.
    oru::ResultCode GetIdentityInfo(oru::anyptr_t* info) override;

protected:
    ~OruUpdateClientIdentityProvider() = default;
};
