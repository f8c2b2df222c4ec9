#pragma once

#include "settings/genericbindableobject.h"

/// Observable int value; a new object holds 0.
class BindableInteger : public GenericBindableObject<int, QMetaType::Int, BindableInteger> {
    Q_OBJECT
public:
    BindableInteger();

    using GenericBindableObject::setValue;

    /// Emits valueChanged(BindableObject*) and then valueChanged(int) with the current value.
    void notify() override;

signals:
    void valueChanged(int value);

public slots:
    /// Stores the value and notifies, also when it did not change.
    void setValue(int value);
};
