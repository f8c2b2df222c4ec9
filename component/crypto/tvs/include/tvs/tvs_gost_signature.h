// GOST R 34.10-2012 signature checks over the GOST primitives.
//
// GOST ids 1 to 7: CryptoPro A, B, C, tc26 256-bit A, tc26 512-bit A, B, C. Keys are X then Y, each
// little-endian, as certificates store them; signature values are taken as certificates and CMS
// signer infos store them (s then r, each big-endian) and reversed before the primitives see them.
#pragma once

#include "tvs/tvs_certificate.h"
#include "tvs/tvs_types.h"

#include <cstdint>

// Verifies a signature already in the primitives' byte order (the reversed value): 0 valid; -3 for
// an unknown GOST id; -7; -12 when the curve cannot be set up, the key is not twice the coordinate
// length or not on the curve; -13 when the signature is not exactly twice the coordinate length or
// does not verify.
TvsResult TvsVerifyGostSignature(std::uint32_t gost_id, const std::uint8_t* signature,
                                 std::uint32_t signature_length, const std::uint8_t* digest,
                                 std::uint32_t digest_length, const std::uint8_t* key,
                                 std::uint32_t key_length);
// Reverses the signature value and verifies it: -3 when a pointer is missing, a length is 0 or the id
// is outside 1 to 7; otherwise as TvsVerifyGostSignature.
TvsResult TvsVerifyGostSignatureReversed(std::uint32_t gost_id, const std::uint8_t* signature,
                                         std::uint32_t signature_length, const std::uint8_t* digest,
                                         std::uint32_t digest_length, const std::uint8_t* key,
                                         std::uint32_t key_length);
// The subject's signature under the issuer's key and key parameters (issuer = subject for a
// self-signed root): -3 without records, -4 for unusable issuer key parameters or key, -13 for an
// empty signature value or one with unused bits, or one that does not verify.
TvsResult TvsVerifyCertificateSignature(const TvsCertificateRecord* issuer,
                                        const TvsCertificateRecord* subject);
// A CMS signer's signature over the message digest: -4 for an unusable key or parameters, -13 when the
// key's digest differs from the signer's digest algorithm identifier, the curve is unknown, or the
// signature does not verify.
TvsResult TvsVerifySignerSignature(const TvsSlice* signature, const TvsSlice* digest_algorithm,
                                   const TvsSlice* message_digest, const TvsSlice* public_key,
                                   const TvsSlice* key_parameters);
