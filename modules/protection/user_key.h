// The user's protection key: read from "~/.trp/protection.key", or made and stored there the first
// time.
//
// Rules for what is found there (nothing found is ever deleted or overwritten: a key that cannot be
// used is refused, since replacing it would make every text protected with it unreadable):
// - the folder ".trp" is created with mode 0700; an existing one must be a real folder (not a
//   symbolic link) of the user, and loses its group and other bits (0700);
// - the key file is created 0600 (written to a temporary file that is then linked to its name, so a
//   half-written key never appears, and two processes that race agree on one key);
// - an existing key file must be a regular file (not a symbolic link) of the user with no group or
//   other access bits (else 0x80000045 "Access denied": someone else may have read or replaced the
//   key) and exactly 32 bytes long (else 0x8000005c "Invalid size").
// Failures of the system calls give their error through the platform's error table.
#pragma once

#include "protection_ids.h"

#include <cstdint>

namespace protection_module {

// A key on the stack that is zeroed when it goes.
struct UserKey {
    UserKey() = default;
    UserKey(const UserKey&) = delete;
    UserKey& operator=(const UserKey&) = delete;
    ~UserKey();

    std::uint8_t bytes[key_size] = {};
};

// Fills `key` with the user's key, making it first when there is none; throws
// oru::ResultCodeException with the code of a failure (the rules above).
void LoadUserKey(UserKey& key);

} // namespace protection_module
