// One owned reference to a core revocation checker: released exactly once, by whoever holds it last.
// Moving hands the reference on; the holder cannot be copied.
#pragma once

#include "tvs/tvs_revocation.h"

#include <utility>

namespace crypto::tvs::common_objects {

class RevocationCheckerRef {
public:
    RevocationCheckerRef() noexcept = default;
    // Takes over a reference the caller owns.
    static RevocationCheckerRef Attach(TvsRevocationChecker* checker) noexcept {
        RevocationCheckerRef held;
        held.m_checker = checker;
        return held;
    }
    RevocationCheckerRef(RevocationCheckerRef&& other) noexcept
        : m_checker(std::exchange(other.m_checker, nullptr)) {}
    RevocationCheckerRef& operator=(RevocationCheckerRef&& other) noexcept {
        RevocationCheckerRef taken(std::move(other));
        std::swap(m_checker, taken.m_checker);
        return *this;
    }
    RevocationCheckerRef(const RevocationCheckerRef&) = delete;
    RevocationCheckerRef& operator=(const RevocationCheckerRef&) = delete;
    ~RevocationCheckerRef() { reset(); }

    TvsRevocationChecker* get() const noexcept { return m_checker; }
    void reset() noexcept {
        if (TvsRevocationChecker* checker = std::exchange(m_checker, nullptr))
            checker->operations->release(checker);
    }

private:
    TvsRevocationChecker* m_checker = nullptr;
};

} // namespace crypto::tvs::common_objects
