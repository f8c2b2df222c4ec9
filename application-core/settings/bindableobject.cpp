/*
 * Holds the variant and emits the untyped signal; storing through setValue() is left to overrides.
 */
#include "settings/bindableobject.h"

BindableObject::BindableObject(QVariant initial)
    : QObject(nullptr)
    , m_value(std::move(initial)) {}

BindableObject::~BindableObject() = default;

void BindableObject::setValue(QVariant) {}

void BindableObject::notify() {
    emit valueChanged(this);
}
