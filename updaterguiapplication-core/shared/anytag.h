#pragma once

#include <QString>

/// The tag with which the windowed edition resolves what it needs from its container: the untagged
/// registration, else the first one registered.
inline QString anyTag() {
    return QStringLiteral("*");
}
