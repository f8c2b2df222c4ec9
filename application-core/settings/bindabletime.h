#pragma once

#include "settings/genericbindableobject.h"

#include <QTime>

/// Observable QTime value; a new object holds an invalid time.
class BindableTime : public GenericBindableObject<QTime, QMetaType::QTime, BindableTime> {
    Q_OBJECT
public:
    BindableTime();

    using GenericBindableObject::setValue;

    /// Emits valueChanged(BindableObject*) and then valueChanged(QTime) with the current value.
    void notify() override;

signals:
    void valueChanged(QTime value);

public slots:
    /// Stores the value and notifies, also when it did not change.
    void setValue(QTime value);
};
