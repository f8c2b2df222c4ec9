/*
 * Reads the bool afresh for the typed signal, after the general signal's direct slots.
 */
#include "settings/bindablebool.h"

BindableBool::BindableBool() = default;

void BindableBool::notify() {
    BindableObject::notify();
    emit valueChanged(value());
}

void BindableBool::setValue(bool value) {
    storeValue(QVariant::fromValue(value));
    notify();
}
