// Settings records go in and out of the engine's objects as whole copies made under the object's
// lock: a failed copy (out of memory) changes nothing and answers its code.
#pragma once

#include "rtl/exception_to_result.h"

#include <mutex>
#include <utility>

namespace updater_engine {

// `*to` (guarded by `lock`) := a copy of `*from`; 0x80000046 for a null record.
template <class T>
oru::ResultCode CopyIn(std::mutex& lock, const T* from, T* to) noexcept {
    if (!from)
        return oru::codes::invalid_argument;
    try {
        T copy(*from);
        std::lock_guard<std::mutex> guard(lock);
        std::swap(*to, copy);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

// `*to` := a copy of `from` (guarded by `lock`); 0x80000046 for a null record.
template <class T>
oru::ResultCode CopyOut(std::mutex& lock, const T& from, T* to) noexcept {
    if (!to)
        return oru::codes::invalid_argument;
    try {
        T copy;
        {
            std::lock_guard<std::mutex> guard(lock);
            copy = from;
        }
        std::swap(*to, copy);
        return oru::codes::no_error;
    } catch (...) {
        return oru::CurrentExceptionToResult();
    }
}

} // namespace updater_engine
