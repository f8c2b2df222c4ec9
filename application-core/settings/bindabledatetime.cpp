/*
 * Stores before notifying, so slots of both signals already find the new date-time in the object.
 */
#include "settings/bindabledatetime.h"

BindableDateTime::BindableDateTime() = default;

void BindableDateTime::notify() {
    BindableObject::notify();
    emit valueChanged(value());
}

void BindableDateTime::setValue(QDateTime value) {
    storeValue(QVariant::fromValue(value));
    notify();
}
