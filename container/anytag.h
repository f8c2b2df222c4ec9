#pragma once

#include <QString>

/// The tag that resolves an interface's untagged registration, else the first one registered.
inline QString anyTag() {
    return QStringLiteral("*");
}
