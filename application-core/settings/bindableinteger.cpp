/*
 * Routes typed writes through notify(), so even an equal number reaches the connected slots.
 */
#include "settings/bindableinteger.h"

BindableInteger::BindableInteger() = default;

void BindableInteger::notify() {
    BindableObject::notify();
    emit valueChanged(value());
}

void BindableInteger::setValue(int value) {
    storeValue(QVariant::fromValue(value));
    notify();
}
