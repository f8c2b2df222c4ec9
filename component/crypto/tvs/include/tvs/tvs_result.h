// TvsResult: the outcome of every operation of the signature core. Zero and positive values are
// successes, negative values failures.
#pragma once

#include <cstdint>

typedef std::int32_t TvsResult;

enum : TvsResult {
    tvsOk = 0,
    tvsSignatureNotFound = 1,
    tvsIncompleteSignature = 2,
    tvsErrNotInitialized = -1,
    tvsErrInvalidState = -2,
    tvsErrInvalidArgument = -3,
    tvsErrInvalidFormat = -4,
    tvsErrNotImplemented = -5,
    tvsErrInvalidValue = -6,
    tvsErrBadAlloc = -7,
    tvsErrUnknown = -8,
    tvsErrNotEnough = -9,
    tvsErrAlreadyExists = -10,
    tvsErrNotFound = -11,
    tvsErrCryptoLib = -12,
    tvsErrInvalidSignature = -13,
    tvsErrInvalidSize = -14,
    tvsErrSigningFailed = -15,
    tvsErrCallbackRead = -16,
    tvsErrUntrusted = -17,
    tvsErrNotMatched = -18,
    tvsErrRdbAbsent = -19,
    tvsErrRdbAlreadyExists = -20,
};
