/*
 * Passes each typed write to storeValue() first, then announces the stored time twice.
 */
#include "settings/bindabletime.h"

BindableTime::BindableTime() = default;

void BindableTime::notify() {
    BindableObject::notify();
    emit valueChanged(value());
}

void BindableTime::setValue(QTime value) {
    storeValue(QVariant::fromValue(value));
    notify();
}
