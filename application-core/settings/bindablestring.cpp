/*
 * Offers two ways to store a text: setValue() announces it, while setValueMuted() leaves listeners
 * with the earlier one.
 */
#include "settings/bindablestring.h"

BindableString::BindableString() = default;

void BindableString::notify() {
    BindableObject::notify();
    emit valueChanged(value());
}

void BindableString::setValue(QString value) {
    storeValue(QVariant::fromValue(value));
    notify();
}

void BindableString::setValueMuted(QString value) {
    storeValue(QVariant::fromValue(value));
}
