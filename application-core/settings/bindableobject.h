#pragma once

#include <QObject>
#include <QVariant>

class IBindableObjectTranslator;

/// An observable value: a QObject holding one QVariant that announces changes through Qt signals.
/// Settings groups expose one per setting as a Qt property of the kind's pointer type, so generic code
/// can find, read, write and connect every setting by its property name (see findBindableObject()).
///
/// Notification rules: the generic slot setValue(QVariant) notifies only when the value changes; the
/// typed setValue(T) slots of the kinds always notify; BindableString::setValueMuted never notifies.
class BindableObject : public QObject {
    Q_OBJECT
public:
    ~BindableObject() override;

    /// Sets *target to a QVariant of the kind's type holding the current value.
    virtual void writeTo(QVariant* target) const = 0;

public slots:
    /// Stores the variant converted to the kind's type; notifies when the value changed.
    /// Does nothing in this base class.
    virtual void setValue(QVariant variant);

public:
    /// The kind's pointer type name under which it is registered with Qt, e.g. "BindableBool*".
    virtual QString typeName() const = 0;
    /// The kind's process-wide translator.
    virtual IBindableObjectTranslator* translator() const = 0;
    /// Emits valueChanged(BindableObject*); the kinds then emit their typed valueChanged(T) as well.
    virtual void notify();

    /// The stored value (after any store it holds the kind's type).
    QVariant variant() const { return m_value; }

signals:
    void valueChanged(BindableObject* object);

protected:
    explicit BindableObject(QVariant initial);

    QVariant m_value;
};
