#pragma once

#include "settings/genericbindableobject.h"

/// Observable bool value; a new object holds false.
class BindableBool : public GenericBindableObject<bool, QMetaType::Bool, BindableBool> {
    Q_OBJECT
public:
    BindableBool();

    using GenericBindableObject::setValue;

    /// Emits valueChanged(BindableObject*) and then valueChanged(bool) with the current value.
    void notify() override;

signals:
    void valueChanged(bool value);

public slots:
    /// Stores the value and notifies, also when it did not change.
    void setValue(bool value);
};
