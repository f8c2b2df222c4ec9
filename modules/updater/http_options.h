// How the engine's http(s) transfers connect: time-outs, the proxy and its credentials.
#pragma once

#include "wiping_byte_vector.h"

#include <cstdint>
#include <string>

namespace updater_engine {

struct HttpOptions {
    long connect_timeout_seconds = 0; // 0: libcurl's default
    // A transfer that receives no byte of its body for this long (from its start or its last byte) is
    // ended.
    long stall_seconds = 60;

    // updater::proxy_mode_*: 0 direct (the environment's proxy variables ignored), 1 the given
    // address and port, 3 the environment's proxy.
    std::uint32_t proxy_mode = 0;
    std::string proxy_address;
    std::uint16_t proxy_port = 0;
    // When false, loopback addresses and host names without a dot are reached directly.
    bool proxy_local_addresses = true;
    // The proxy's credentials in the clear, NUL-terminated UTF-8; empty without authentication.
    crypto_utils::wiping_byte_vector_t proxy_user;
    crypto_utils::wiping_byte_vector_t proxy_password;
};

// Whether a host is reached without the proxy when local addresses bypass it: "localhost", an
// address 127.x.y.z or ::1, or a name without a dot.
bool IsLocalHost(const std::string& host);

} // namespace updater_engine
