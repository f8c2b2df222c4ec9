// The GOST primitives of the core, over libgcrypt: Streebog states and GOST R 34.10-2012 verification.
// Only this unit and its source know libgcrypt.
//
// Byte orders (libgcrypt takes big-endian numbers): a key X || Y of little-endian coordinates is the
// point 04 || rev(X) || rev(Y); a signature in the primitives' order r || s of little-endian halves
// (the reversed stored value s || r) is r = rev(first half), s = rev(second half); the digest, a
// little-endian number, enters as rev(digest) with (flags gost).
#pragma once

#include "tvs/tvs_result.h"

#include <cstddef>
#include <cstdint>

// Initialises libgcrypt once per process unless another user in the process did already. Thread-safe.
bool TvsKitInitialize();
// "libgcrypt " and its version.
const char* TvsKitVersion();

// Streebog states: 0, -7 or -12.
TvsResult TvsKitStreebogOpen(std::uint32_t digest_bits, void** state);
void TvsKitStreebogWrite(void* state, const std::uint8_t* data, std::size_t length);
// Finishes the state and copies its digest (digest_bits / 8 bytes) to `output`.
TvsResult TvsKitStreebogFinish(void* state, std::uint8_t* output);
void TvsKitStreebogReset(void* state);
TvsResult TvsKitStreebogCopy(const void* state, void** copy);
// Wipes and releases the state (null: nothing).
void TvsKitStreebogClose(void* state);

// The curve of a kit parameter id (1, 2, 3, 4, 100, 101, 102) and its coordinate length; null for
// any other id.
const char* TvsKitCurveName(std::uint32_t parameter_id, std::uint32_t* coordinate_length);
// Verifies on the named curve: 0 valid; -12 when the curve cannot be set up or the key is not a point
// of the curve; -13 when the signature does not verify. `key` is 2 * coordinate length bytes, X || Y
// little-endian; `signature` 2 * coordinate length bytes in the primitives' order.
TvsResult TvsKitVerify(const char* curve, std::uint32_t coordinate_length, const std::uint8_t* signature,
                       const std::uint8_t* digest, std::uint32_t digest_length, const std::uint8_t* key);
