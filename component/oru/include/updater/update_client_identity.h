// updater::UpdateClientIdentityInfo and updater::IUpdateClientIdentityProvider: who the update client
// is, as the bridge's identity provider (interface 0x9c1cc97e) tells the update engine.
//
// The record travels as a framework record of struct id 0x6baf4409 (oru::anyptr_t); its description
// is registered by the update engine's module, not by the bridge. Its byte layout is fixed: 52 bytes,
// every field naturally aligned.
#pragma once

#include "rtl/anyptr.h"
#include "rtl/object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace updater {

constexpr std::uint32_t update_client_identity_info_struct_id = 0x6baf4409;

struct UpdateClientIdentityInfo {
    std::uint32_t product_id = 0;  // 1489
    std::uint8_t product_byte = 0; // 0xFF
    std::uint8_t pcid[16] = {};    // the machine identifier, bytes as stored
    std::uint32_t version_major = 0;
    std::uint32_t version_minor = 0;
    std::uint32_t version_build = 0;
    std::uint32_t version_revision = 0;
    std::uint32_t fixed_words[3] = {};

    // Field by field: the padding after `pcid` takes no part.
    friend bool operator==(const UpdateClientIdentityInfo& a, const UpdateClientIdentityInfo& b) {
        return a.product_id == b.product_id && a.product_byte == b.product_byte &&
               std::memcmp(a.pcid, b.pcid, sizeof a.pcid) == 0 && a.version_major == b.version_major &&
               a.version_minor == b.version_minor && a.version_build == b.version_build &&
               a.version_revision == b.version_revision &&
               std::memcmp(a.fixed_words, b.fixed_words, sizeof a.fixed_words) == 0;
    }
};

static_assert(sizeof(UpdateClientIdentityInfo) == 52, "the identity record is 52 bytes");
static_assert(offsetof(UpdateClientIdentityInfo, product_byte) == 4);
static_assert(offsetof(UpdateClientIdentityInfo, pcid) == 5);
static_assert(offsetof(UpdateClientIdentityInfo, version_major) == 24);
static_assert(offsetof(UpdateClientIdentityInfo, fixed_words) == 40);

struct IUpdateClientIdentityProvider : oru::IObject {
    static constexpr oru::iid_t IID = 0x9c1cc97e;

    // Operation 1: a new copy of the record into `info` (what it held before is released); the holder
    // keeps its content on failure.
    virtual oru::ResultCode GetIdentityInfo(oru::anyptr_t* info) = 0;

protected:
    ~IUpdateClientIdentityProvider() = default;
};

} // namespace updater
