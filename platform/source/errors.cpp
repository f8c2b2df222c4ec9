#include "platform/errors.h"

#include <cerrno>

namespace platform {

std::uint32_t error_from_errno(int err) {
    switch (err) {
    case 0:
        return error_success;
    case ENOENT:
        return error_file_not_found;
    case ENOTDIR:
        return error_path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
        return error_access_denied;
    case EBADF:
        return error_invalid_handle;
    case ENOMEM:
        return error_not_enough_memory;
    case EBUSY:
        return error_sharing_violation;
    case EINVAL:
        return error_invalid_parameter;
    case ENOSPC:
        return error_disk_full;
    case ENAMETOOLONG:
        return error_filename_too_long;
    case EEXIST:
        return error_already_exists;
    case ECANCELED:
        return error_operation_aborted;
    case ETIMEDOUT:
        return error_timeout;
    default:
        // ERROR_GEN_FAILURE: "a device attached to the system is not functioning"; the closest
        // general failure the table knows for errno values the design does not name.
        return error_gen_failure;
    }
}

std::uint32_t last_error() {
    return error_from_errno(errno);
}

} // namespace platform
