// Win32-style error numbers for the platform layer.
//
// Every failing call of the platform layer yields one of these numbers, so that the
// framework's single fixed table turns it into a result code.
#pragma once

#include <cstdint>

namespace platform {

enum : std::uint32_t {
    error_success = 0,
    error_file_not_found = 2,
    error_path_not_found = 3,
    error_access_denied = 5,
    error_invalid_handle = 6,
    error_not_enough_memory = 8,
    error_sharing_violation = 32,
    error_invalid_parameter = 87,
    error_disk_full = 112,
    error_insufficient_buffer = 122,
    error_filename_too_long = 123,
    error_mod_not_found = 126,
    error_proc_not_found = 127,
    error_already_exists = 183,
    error_operation_aborted = 995,
    error_no_unicode_translation = 1113,
    error_timeout = 1460,
    // Anything errno holds that has no entry above.
    error_gen_failure = 31,
};

// The Win32-style number for an errno value.
std::uint32_t error_from_errno(int err);

// The Win32-style number of the calling thread's last failure (errno).
std::uint32_t last_error();

} // namespace platform
