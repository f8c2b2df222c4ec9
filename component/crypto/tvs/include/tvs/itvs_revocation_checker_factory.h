// ITvsRevocationCheckerFactory: revocation checkers over one revocation container for the roots a
// verifier trusts.
#pragma once

#include "tvs/itvs_trusted_root_provider.h"
#include "tvs/tvs_revocation.h"

struct ITvsRevocationCheckerFactory : oru::IObject {
    static constexpr oru::iid_t IID = 0xd90c1a9c;

    // 0 and the current checker with one added reference in `*checker` (what it held is released), or
    // a failure (0x8000004c a required root without its database, 0x8000004a one whose database was
    // accepted with another certificate of the same serial), `*checker` untouched.
    virtual oru::ResultCode CreateRevocationChecker(const crypto::tvs::RootCertificates& required_roots,
                                                    const crypto::tvs::RootCertificates& optional_roots,
                                                    TvsRevocationChecker** checker) = 0;

protected:
    ~ITvsRevocationCheckerFactory() = default;
};
