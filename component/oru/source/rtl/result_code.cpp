/*
 * Turns result codes into fixed English texts and Windows error numbers into result codes. A text
 * lookup picks a table by the facility bits of the code and searches it by halves; a miss gives
 * the unknown text, so callers get a non-null pointer either way. The texts are static and must
 * not be freed. Windows errors go through their own table first, and unmatched numbers are wrapped
 * with the 0x8007 prefix.
 */
#include "rtl/result_code.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace oru {

namespace {

struct CodeText {
    std::uint32_t code;
    const char* text;
};

// Sorted by code, searched by halves.
const CodeText general_codes[] = {
    {0x00000000, "No error"},
    {0x00000001, "False"},
    {0x80000001, "Interface not supported"},
    {0x80000040, "Unexpected"},
    {0x80000041, "Out of memory"},
    {0x80000042, "Not supported"},
    {0x80000043, "Not implemented"},
    {0x80000044, "Buffer too small"},
    {0x80000045, "Access denied"},
    {0x80000046, "Invalid argument"},
    {0x8000004A, "Not matched"},
    {0x8000004B, "Unspecified error"},
    {0x8000004C, "Not found"},
    {0x8000004D, "Found"},
    {0x8000004F, "Locked"},
    {0x80000050, "Not locked"},
    {0x80000051, "Operation cancelled"},
    {0x80000057, "Method not found"},
    {0x80000058, "Stack is empty"},
    {0x80000059, "Media error"},
    {0x8000005A, "Invalid signature"},
    {0x8000005B, "Invalid version"},
    {0x8000005C, "Invalid size"},
    {0x8000005D, "Invalid type"},
    {0x8000005E, "Invalid index"},
    {0x80000062, "Out of space"},
    {0x80000063, "Not ready"},
    {0x80000064, "Less than"},
    {0x80000065, "More than"},
    {0x80000066, "Prohibited"},
    {0x80000067, "Already done"},
    {0x80000068, "Need reboot"},
    {0x80000069, "Bases corrupted"},
    {0x8000006A, "Invalid state"},
    {0x8000006B, "Not initialized"},
    {0x8000006C, "Insufficient resources"},
    {0x80000071, "Invalid result"},
    {0x80000072, "Unknown exception"},
    {0x80000076, "Meta information not found"},
    {0x80000077, "Numerical type overflow"},
    {0x80000078, "File is too big"},
    {0x80000079, "Trace level ok"},
    {0x8000007A, "Trace level prohibited"},
    {0x80000100, "Class not found"},
    {0x80000101, "Settings are required"},
    {0x80000102, "Unexpected settings"},
    {0x80000103, "Wrong settings type"},
    {0x80000104, "Wrong settings revision"},
    {0x80000105, "Settings not found"},
    {0x80000106, "Object is untrusted"},
    {0x80000180, "Property not found"},
    {0x80000221, "Operation timeout"},
    {0x80000300, "Invalid symbol"},
    {0x80000301, "Non dec symbol"},
    {0x80000302, "Non hex symbol"},
    {0x80000303, "Non base64 symbol"},
    {0x80000310, "Syntax error"},
    {0x80000311, "GUID syntax error"},
    {0x80000312, "OID syntax error"},
    {0x80000313, "DateTime syntax error"},
};

// Codes of facility 1; like the general table it must stay in ascending order, because the binary
// search could miss a misplaced entry.
const CodeText system_codes[] = {
    {0x80010100, "Unspecified platform error"},
    {0x80010101, "Invalid handle"},
    {0x80010102, "File not found"},
    {0x80010103, "Path not found"},
    {0x80010104, "Sharing violation"},
    {0x80010105, "Already exists"},
    {0x80010106, "Wait abandoned"},
    {0x80010107, "Symbol not found"},
    {0x80010108, "Sxs is incorrect"},
    {0x80010109, "Invalid path name"},
    {0x80010110, "Cannot open an anonymous level security token"},
    {0x80010111, "Password is invalid"},
    {0x80010112, "Module not found"},
    {0x80010113, "System image bad signature"},
    {0x80010114, "Cloud file request aborted"},
    {0x80010115, "Memory mapping failed"},
    {0x80010116, "Network error"},
};

struct Win32Entry {
    std::uint32_t error;
    std::uint32_t code;
};

// Scanned from the front, so the order is free as long as no error number appears twice; several
// errors may share a code, as 32 and 33 both give 0x80010104.
const Win32Entry win32_errors[] = {
    {0, 0x00000000},     {1, 0x80000042},    {50, 0x80000042},   {2, 0x80010102},    {3, 0x80010103},
    {53, 0x80010103},    {267, 0x80010103},  {5, 0x80000045},    {6, 0x80010101},    {8, 0x80000041},
    {21, 0x80000063},    {24, 0x8000005C},   {31, 0x8000004B},   {32, 0x80010104},   {33, 0x80010104},
    {80, 0x80010105},    {183, 0x80010105},  {87, 0x80000046},   {160, 0x80000046},  {111, 0x80000044},
    {122, 0x80000044},   {234, 0x80000044},  {112, 0x80000062},  {123, 0x80010109},  {126, 0x80010112},
    {127, 0x80010107},   {393, 0x80010114},  {637, 0x80010113},  {995, 0x80000051},  {1168, 0x8000004C},
    {1347, 0x80010110},  {1413, 0x8000005E}, {1450, 0x8000006C}, {1460, 0x80000221}, {1630, 0x8000005D},
    {14001, 0x80010108},
};

const char unknown_text[] = "Unknown result code";

template <std::size_t N>
ResultCodeText Find(const CodeText (&table)[N], std::uint32_t code) {
    // The search stops at the first entry not below the code, so equality must still be checked:
    // 0x80000047 is absent and lands on 0x8000004A, which gives the unknown text.
    const auto it = std::lower_bound(std::begin(table), std::end(table), code,
                                     [](const CodeText& e, std::uint32_t c) { return e.code < c; });
    if (it == std::end(table) || it->code != code)
        return {unknown_text, sizeof(unknown_text) - 1};
    // The length leaves out the terminating zero, as sizeof minus one does for the unknown text.
    return {it->text, static_cast<std::uint32_t>(std::strlen(it->text))};
}

std::uint32_t Facility(std::uint32_t bits) {
    // Drops the top bit and keeps the next 15: 0x80010102 shifts to 0x8001, which is masked to 1.
    return (bits >> 16) & 0x7FFF;
}

// An error number below 0x10000 through the fixed table, else wrapped as a Windows error.
ResultCode FromWin32Number(std::uint32_t error) {
    for (const auto& e : win32_errors)
        if (e.error == error)
            return MakeResultCode(e.code);
    // The number must be below 0x10000 or it would spill into the prefix; 1234 is not in the table
    // and becomes 0x800704D2.
    return MakeResultCode(0x80070000u | error);
}

} // namespace

// Searches the general table whatever the facility, so a facility 1 code such as 0x80010102 gets
// the unknown text here though GetResultCodeText knows it.
ResultCodeText GetGeneralResultCodeText(ResultCode code) {
    return Find(general_codes, static_cast<std::uint32_t>(code));
}

ResultCodeText GetResultCodeText(ResultCode code) {
    const auto bits = static_cast<std::uint32_t>(code);
    switch (Facility(bits)) {
    case 0:
        return Find(general_codes, bits);
    case 1:
        return Find(system_codes, bits);
    // Wrapped Windows errors have facility 7 and so end here.
    default:
        return {unknown_text, sizeof(unknown_text) - 1};
    }
}

ResultCode ResultFromWin32Error(std::uint32_t error) {
    // Plain numbers must be handled before the top-bit test below, which would take them for
    // success codes.
    if (error < 0x10000)
        return FromWin32Number(error);
    if ((error & 0x80000000u) == 0)
        return codes::no_error; // a success code stays a success
    // 0x80070005 is unwrapped to 5 and then mapped to 0x80000045, the same result as for the plain
    // number 5.
    if (((error >> 16) & 0xFFF) == 7)
        return FromWin32Number(error & 0xFFFF); // a Windows error already wrapped
    return codes::unspecified_platform_error;
}

} // namespace oru
