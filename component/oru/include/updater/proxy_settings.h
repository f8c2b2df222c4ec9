// The update engine's proxy settings: the record the bridge fills and the target that takes it.
//
// The bridge gets the object that answers 0x7eec5f72 from the locator (key 0), asks it for the
// proxy-settings interface 0x00bf4877 and calls its first operation with the record.
#pragma once

#include "rtl/object.h"
#include "rtl/string.h"
#include "rtl/text_codec.h"

#include <cstdint>

namespace updater {

constexpr std::uint32_t proxy_mode_none = 0;        // direct connections; the environment is ignored
constexpr std::uint32_t proxy_mode_specified = 1;   // the given address and port
constexpr std::uint32_t proxy_mode_environment = 3; // the environment's proxy settings

struct ProxySettingsRecord {
    std::uint32_t mode = proxy_mode_none;
    oru::wstring_t address;
    std::uint16_t port = 0;
    std::uint32_t reserved1 = 0; // 0
    oru::wstring_t text1;        // empty
    oru::wstring_t text2;        // empty
    // The credentials as the text codec's protected strings (crypto_utils::MakeProtectedString);
    // empty when the proxy needs no authentication.
    oru::ProtectedString user_name;
    oru::ProtectedString password;
    std::uint32_t reserved2 = 0; // 1
    std::uint8_t reserved3 = 0;  // 1
    // 1: loopback addresses and names without a dot go through the proxy too; 0: they go direct.
    std::uint8_t proxy_local_addresses = 0;
    std::uint32_t timeout1 = 0;  // ms, 300000
    std::uint32_t timeout2 = 0;  // ms, 300000
    std::uint32_t timeout3 = 0;  // ms, 300000
    std::uint32_t reserved4 = 0; // 0
};

// The object that answers 0x7eec5f72; it gives the proxy-settings interface through QueryInterface.
struct IProxySettingsTarget : oru::IObject {
    static constexpr oru::iid_t IID = 0x7eec5f72;

protected:
    ~IProxySettingsTarget() = default;
};

struct IProxySettings : oru::IObject {
    static constexpr oru::iid_t IID = 0x00bf4877;

    // Operation 1: replaces the proxy settings by a copy of the record (runs that start later use it).
    virtual oru::ResultCode SetProxySettings(const ProxySettingsRecord* record) = 0;

protected:
    ~IProxySettings() = default;
};

} // namespace updater
