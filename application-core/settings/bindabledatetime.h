#pragma once

#include "settings/genericbindableobject.h"

#include <QDateTime>

/// Observable QDateTime value; a new object holds an invalid date-time.
class BindableDateTime : public GenericBindableObject<QDateTime, QMetaType::QDateTime, BindableDateTime> {
    Q_OBJECT
public:
    BindableDateTime();

    using GenericBindableObject::setValue;

    /// Emits valueChanged(BindableObject*) and then valueChanged(QDateTime) with the current value.
    void notify() override;

signals:
    void valueChanged(QDateTime value);

public slots:
    /// Stores the value and notifies, also when it did not change.
    void setValue(QDateTime value);
};
