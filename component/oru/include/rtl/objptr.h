// oru::objptr_t: the holder of one counted interface pointer.
//
// Copying adds a reference, assignment adds the new reference before it releases the old one, and
// destruction releases; a null holder does nothing. Attach takes over a reference the caller already
// owns (an out parameter of a framework call), put() hands the holder's slot to such a call.
#pragma once

#include "rtl/object.h"

#include <cstddef>
#include <utility>

namespace oru {

template <class I>
class objptr_t {
public:
    objptr_t() noexcept = default;
    objptr_t(std::nullptr_t) noexcept {}
    // Holds `p` with one added reference.
    explicit objptr_t(I* p) noexcept
        : m_p(p) {
        if (m_p)
            m_p->AddRef();
    }
    objptr_t(const objptr_t& other) noexcept
        : objptr_t(other.m_p) {}
    objptr_t(objptr_t&& other) noexcept
        : m_p(std::exchange(other.m_p, nullptr)) {}
    ~objptr_t() { reset(); }

    // Takes over the caller's reference to `p`.
    static objptr_t Attach(I* p) noexcept {
        objptr_t held;
        held.m_p = p;
        return held;
    }

    objptr_t& operator=(const objptr_t& other) noexcept {
        I* old = m_p;
        m_p = other.m_p;
        if (m_p)
            m_p->AddRef();
        if (old)
            old->Release();
        return *this;
    }
    objptr_t& operator=(objptr_t&& other) noexcept {
        objptr_t taken(std::move(other));
        std::swap(m_p, taken.m_p);
        return *this;
    }

    I* get() const noexcept { return m_p; }
    I* operator->() const noexcept { return m_p; }
    I& operator*() const noexcept { return *m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Gives up the reference without releasing it.
    I* detach() noexcept { return std::exchange(m_p, nullptr); }
    void reset() noexcept {
        if (I* old = std::exchange(m_p, nullptr))
            old->Release();
    }
    // Releases what is held and returns the empty slot for an out parameter of type I**.
    I** put() noexcept {
        reset();
        return &m_p;
    }

private:
    I* m_p = nullptr;
};

// Interface I of `object` into `out` (replacing what it held); the object's answer is returned.
template <class I, class O>
ResultCode QueryInterface(O* object, objptr_t<I>& out) noexcept {
    void* raw = nullptr;
    const ResultCode rc = object->QueryInterface(I::IID, &raw);
    out = Failed(rc) ? objptr_t<I>() : objptr_t<I>::Attach(static_cast<I*>(raw));
    return rc;
}

} // namespace oru
