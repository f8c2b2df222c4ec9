// The construction settings records of the Orv statistics client's four classes, with the defaults
// the bridge passes. Fields the bridge does not name are the client's own; they keep their order and
// width, and their names here only number them.
#pragma once

#include "rtl/string.h"
#include "rtl/vector.h"

#include <cstdint>

namespace orv {

// The queue sender's settings.
struct PQueueSenderSettings {
    std::uint32_t value = 600000;
};

// The checker's settings.
struct OrvCheckerSettings {
    std::uint32_t value = 0;
};

// The optional block of the discovery settings. Decision: the client's own lists and texts; a list of
// texts and a text are all the stand-in keeps.
struct DiscoveryOptionalBlock {
    oru::types::vector_t<oru::string_t> list;
    oru::string_t text;
};

// The discovery object's settings: the defaults at construction; the update processor later sends a
// filled record (product type 98, version, endpoint, bit 0 of the flags cleared, the Orv agreement).
struct DiscoverySettings {
    std::uint32_t orv_agreement = 0; // 1: the user takes part in the Orv statistics network
    std::uint32_t field2 = 300;
    std::uint32_t product_type = 0;
    oru::string_t product_version;
    oru::string_t endpoint; // the discovery service's address: https, port 443, path "/global"
    std::uint32_t flags = 1;
    bool optional_block_present = false;
    DiscoveryOptionalBlock optional_block;
    oru::string_t text8;
    oru::string_t text9;
    oru::string_t text10;
    oru::string_t text11;
    oru::string_t text12;
};

// An element of the client's record lists. Decision: the client's own element; a text is all the
// stand-in keeps.
struct OrvListItem {
    oru::wstring_t value;
};

// An element of the client's list of list pairs.
struct OrvListPair {
    oru::types::vector_t<OrvListItem> first;
    oru::types::vector_t<OrvListItem> second;
};

struct PrePingConfig {
    std::uint32_t pingTimeoutMs = 1000;
};

struct PingProcessConfig {
    std::uint32_t startPingDelaySec = 10;
    std::uint32_t maxFailedPingRetryPeriodSec = 300;
    std::uint32_t successPingRetryPeriodSec = 1800;
};

// The client's settings, fields in order (1 to 29).
struct OrvSettings {
    std::uint32_t sendTimeOut = 2;
    std::uint32_t waitTimeOut = 20;
    std::uint32_t field3 = 10240;
    std::uint32_t field4 = 1024;
    oru::wstring_t field5;
    std::uint32_t field6 = 1;
    std::uint32_t field7 = 0;
    std::uint32_t field8 = 300;
    std::uint32_t field9 = 1000;
    PrePingConfig prePingConfig;         // field 10
    PingProcessConfig pingProcessConfig; // fields 11 to 13
    std::uint32_t field14 = 86400;
    std::uint32_t field15 = 4000;
    std::uint32_t field16 = 2000;
    oru::types::vector_t<OrvListItem> field17;
    std::uint32_t field18 = 0;
    oru::types::vector_t<OrvListPair> field19;
    std::uint32_t field20 = 1000;
    std::uint32_t field21 = 10;
    std::uint32_t field22 = 20;
    std::uint32_t field23 = 172;
    oru::types::vector_t<OrvListItem> field24;
    std::uint16_t field25 = 1;
    std::uint16_t field26 = 4;
    std::uint16_t field27 = 0;
    std::uint16_t field28 = 10;
    std::uint32_t field29 = 6;
};

} // namespace orv
