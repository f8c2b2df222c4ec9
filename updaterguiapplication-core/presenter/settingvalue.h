#pragma once

#include "settings/bindableobject.h"

#include <QVariant>

// How the windowed edition reads a Bool or Integer setting: the stored value when it holds the type,
// else its conversion, and false or 0 when the conversion fails (a value loaded from a hand-edited
// settings file may hold any text).

inline bool boolSetting(const BindableObject* value) {
    return value && value->variant().toBool();
}

inline int intSetting(const BindableObject* value) {
    if (!value)
        return 0;
    bool converted = false;
    const int result = value->variant().toInt(&converted);
    return converted ? result : 0;
}
