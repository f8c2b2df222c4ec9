#pragma once

#include "settings/genericbindableobject.h"

#include <QString>

/// Observable QString value; a new object holds an empty text.
class BindableString : public GenericBindableObject<QString, QMetaType::QString, BindableString> {
    Q_OBJECT
public:
    BindableString();

    using GenericBindableObject::setValue;

    /// Emits valueChanged(BindableObject*) and then valueChanged(QString) with the current value.
    void notify() override;

signals:
    void valueChanged(QString value);

public slots:
    /// Stores the value and notifies, also when it did not change.
    void setValue(QString value);
    /// Stores the text without any notification (neither valueChanged signal is emitted). The GUI binding
    /// feeds an edit field's changes here, so typing does not signal back to the field.
    void setValueMuted(QString value);
};
