#pragma once

#include "common/argumentexception.h"

#include <initializer_list>
#include <utility>

/// A presenter's check of its constructor arguments: throws ArgumentException with the name of the
/// first null argument, in the order given.
inline void requireArguments(std::initializer_list<std::pair<const char*, const void*>> arguments) {
    for (const auto& argument : arguments) {
        if (!argument.second)
            throw ArgumentException(argument.first);
    }
}
