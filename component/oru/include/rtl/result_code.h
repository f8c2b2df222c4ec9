// Result codes of the component framework: every framework operation answers one.
//
// A negative code is a failure. Bits 16 to 30 hold the facility: 0 for the general codes, 1 for the
// system (platform) codes, 7 for Windows errors carried as 0x80070000 plus the error number.
#pragma once

#include <cstdint>

namespace oru {

using ResultCode = std::int32_t;

// A code written as its 32-bit pattern.
constexpr ResultCode MakeResultCode(std::uint32_t bits) {
    return static_cast<ResultCode>(bits);
}

constexpr bool Failed(ResultCode code) {
    return code < 0;
}

// A static English text of a code: never null, NUL-terminated.
struct ResultCodeText {
    const char* text;
    std::uint32_t length;
};

// The text of a code: the general or the system table by facility, "Unknown result code" otherwise.
ResultCodeText GetResultCodeText(ResultCode code);
// The text from the general table alone ("Unknown result code" for any other value).
ResultCodeText GetGeneralResultCodeText(ResultCode code);

// A Win32 error number (or a code that already carries one) as a result code.
ResultCode ResultFromWin32Error(std::uint32_t error);

namespace codes {
// General codes (facility 0).
constexpr ResultCode no_error = 0;
constexpr ResultCode false_result = 1;
constexpr ResultCode interface_not_supported = MakeResultCode(0x80000001);
constexpr ResultCode unexpected = MakeResultCode(0x80000040);
constexpr ResultCode out_of_memory = MakeResultCode(0x80000041);
constexpr ResultCode not_supported = MakeResultCode(0x80000042);
constexpr ResultCode not_implemented = MakeResultCode(0x80000043);
constexpr ResultCode buffer_too_small = MakeResultCode(0x80000044);
constexpr ResultCode access_denied = MakeResultCode(0x80000045);
constexpr ResultCode invalid_argument = MakeResultCode(0x80000046);
constexpr ResultCode not_matched = MakeResultCode(0x8000004A);
constexpr ResultCode unspecified_error = MakeResultCode(0x8000004B);
constexpr ResultCode not_found = MakeResultCode(0x8000004C);
constexpr ResultCode found = MakeResultCode(0x8000004D);
constexpr ResultCode locked = MakeResultCode(0x8000004F);
constexpr ResultCode not_locked = MakeResultCode(0x80000050);
constexpr ResultCode operation_cancelled = MakeResultCode(0x80000051);
constexpr ResultCode method_not_found = MakeResultCode(0x80000057);
constexpr ResultCode stack_is_empty = MakeResultCode(0x80000058);
constexpr ResultCode media_error = MakeResultCode(0x80000059);
constexpr ResultCode invalid_signature = MakeResultCode(0x8000005A);
constexpr ResultCode invalid_version = MakeResultCode(0x8000005B);
constexpr ResultCode invalid_size = MakeResultCode(0x8000005C);
constexpr ResultCode invalid_type = MakeResultCode(0x8000005D);
constexpr ResultCode invalid_index = MakeResultCode(0x8000005E);
constexpr ResultCode out_of_space = MakeResultCode(0x80000062);
constexpr ResultCode not_ready = MakeResultCode(0x80000063);
constexpr ResultCode less_than = MakeResultCode(0x80000064);
constexpr ResultCode more_than = MakeResultCode(0x80000065);
constexpr ResultCode prohibited = MakeResultCode(0x80000066);
constexpr ResultCode already_done = MakeResultCode(0x80000067);
constexpr ResultCode need_reboot = MakeResultCode(0x80000068);
constexpr ResultCode bases_corrupted = MakeResultCode(0x80000069);
constexpr ResultCode invalid_state = MakeResultCode(0x8000006A);
constexpr ResultCode not_initialized = MakeResultCode(0x8000006B);
constexpr ResultCode insufficient_resources = MakeResultCode(0x8000006C);
constexpr ResultCode invalid_result = MakeResultCode(0x80000071);
constexpr ResultCode unknown_exception = MakeResultCode(0x80000072);
constexpr ResultCode meta_information_not_found = MakeResultCode(0x80000076);
constexpr ResultCode numerical_type_overflow = MakeResultCode(0x80000077);
constexpr ResultCode file_is_too_big = MakeResultCode(0x80000078);
constexpr ResultCode trace_level_ok = MakeResultCode(0x80000079);
constexpr ResultCode trace_level_prohibited = MakeResultCode(0x8000007A);
constexpr ResultCode class_not_found = MakeResultCode(0x80000100);
constexpr ResultCode settings_are_required = MakeResultCode(0x80000101);
constexpr ResultCode unexpected_settings = MakeResultCode(0x80000102);
constexpr ResultCode wrong_settings_type = MakeResultCode(0x80000103);
constexpr ResultCode wrong_settings_revision = MakeResultCode(0x80000104);
constexpr ResultCode settings_not_found = MakeResultCode(0x80000105);
constexpr ResultCode object_is_untrusted = MakeResultCode(0x80000106);
constexpr ResultCode property_not_found = MakeResultCode(0x80000180);
constexpr ResultCode operation_timeout = MakeResultCode(0x80000221);
constexpr ResultCode invalid_symbol = MakeResultCode(0x80000300);
constexpr ResultCode non_dec_symbol = MakeResultCode(0x80000301);
constexpr ResultCode non_hex_symbol = MakeResultCode(0x80000302);
constexpr ResultCode non_base64_symbol = MakeResultCode(0x80000303);
constexpr ResultCode syntax_error = MakeResultCode(0x80000310);
constexpr ResultCode guid_syntax_error = MakeResultCode(0x80000311);
constexpr ResultCode oid_syntax_error = MakeResultCode(0x80000312);
constexpr ResultCode datetime_syntax_error = MakeResultCode(0x80000313);

// System codes (facility 1).
constexpr ResultCode unspecified_platform_error = MakeResultCode(0x80010100);
constexpr ResultCode invalid_handle = MakeResultCode(0x80010101);
constexpr ResultCode file_not_found = MakeResultCode(0x80010102);
constexpr ResultCode path_not_found = MakeResultCode(0x80010103);
constexpr ResultCode sharing_violation = MakeResultCode(0x80010104);
constexpr ResultCode already_exists = MakeResultCode(0x80010105);
constexpr ResultCode wait_abandoned = MakeResultCode(0x80010106);
constexpr ResultCode symbol_not_found = MakeResultCode(0x80010107);
constexpr ResultCode sxs_is_incorrect = MakeResultCode(0x80010108);
constexpr ResultCode invalid_path_name = MakeResultCode(0x80010109);
constexpr ResultCode cannot_open_anonymous_token = MakeResultCode(0x80010110);
constexpr ResultCode password_is_invalid = MakeResultCode(0x80010111);
constexpr ResultCode module_not_found = MakeResultCode(0x80010112);
constexpr ResultCode system_image_bad_signature = MakeResultCode(0x80010113);
constexpr ResultCode cloud_file_request_aborted = MakeResultCode(0x80010114);
constexpr ResultCode memory_mapping_failed = MakeResultCode(0x80010115);
constexpr ResultCode network_error = MakeResultCode(0x80010116);
} // namespace codes

} // namespace oru
