// oru::types::Equal: element-wise equality of two framework vectors (the vector itself has no ==, and
// records that hold vectors need one for their serialization descriptors).
#pragma once

#include "rtl/vector.h"

#include <cstddef>

namespace oru::types {

template <class T, class Policy>
bool Equal(const vector_t<T, Policy>& a, const vector_t<T, Policy>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]))
            return false;
    return true;
}

} // namespace oru::types
