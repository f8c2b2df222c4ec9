#pragma once

#include "settings/bindableobject.h"
#include "settings/bindableobjecttranslators.h"
#include "settings/genericbindableobjecttranslator.h"

#include <QMetaObject>
#include <QMetaType>
#include <QTime>
#include <QVariant>

/// Value inequality as the generic setValue(QVariant) decides whether to notify.
template <typename T>
bool bindableValuesDiffer(const T& first, const T& second) {
    return first != second;
}

/// Times differ by their milliseconds since midnight, an invalid time counting as -1.
inline bool bindableValuesDiffer(const QTime& first, const QTime& second) {
    const auto msecs = [](const QTime& time) { return time.isValid() ? time.msecsSinceStartOfDay() : -1; };
    return msecs(first) != msecs(second);
}

/// The observable value of one type T (Qt meta-type id TypeId); Kind is the derived class that carries
/// the typed signal and slots.
///
/// A stored value is always a QVariant of type T. Reading as T uses the content directly when the variant
/// holds T, else QVariant's conversion; a value that does not convert reads as T's empty value (false, 0,
/// empty text, invalid time or date-time).
template <typename T, int TypeId, typename Kind>
class GenericBindableObject : public BindableObject {
public:
    /// The process-wide translator of Kind.
    class BindableObjectTranslator : public GenericBindableObjectTranslator<Kind> {};

    /// The current value read as T.
    T value() const { return toValue(m_value); }

    void writeTo(QVariant* target) const override {
        if (target)
            *target = QVariant::fromValue(value());
    }

    /// Stores the variant (converted to T) and notifies when the value differs from the previous one.
    void setValue(QVariant variant) override {
        const T previous = value();
        const T next = toValue(variant);
        storeValue(QVariant::fromValue(next));
        if (differ(previous, next))
            notify();
    }

    QString typeName() const override {
        return QString::fromLatin1(Kind::staticMetaObject.className()) + '*';
    }

    IBindableObjectTranslator* translator() const override { return &sharedTranslator(); }

    /// Stores the variant converted to T without notification.
    virtual void storeValue(QVariant variant) { m_value = QVariant::fromValue(toValue(variant)); }

    /// T read out of any variant by the rule above.
    static T toValue(const QVariant& variant) {
        if (variant.userType() == TypeId)
            return variant.value<T>();
        QVariant converted = variant;
        if (!converted.convert(TypeId))
            return T();
        return converted.value<T>();
    }

protected:
    GenericBindableObject()
        : BindableObject(QVariant(TypeId, nullptr)) {
        registerKind();
    }

private:
    static BindableObjectTranslator& sharedTranslator() {
        static BindableObjectTranslator translator;
        return translator;
    }

    // The first object of a kind registers the kind's pointer type with Qt (an alias when the name is
    // known already) and enters its translator in the registry; thread-safe through the static's
    // one-time initialisation.
    static void registerKind() {
        static const bool registered = [] {
            const QByteArray name =
                QMetaObject::normalizedType(QByteArray(Kind::staticMetaObject.className()) + '*');
            sharedTranslator().setTypeId(qRegisterMetaType<Kind*>(name.constData()));
            registerBindableObjectTranslator(&sharedTranslator());
            return true;
        }();
        Q_UNUSED(registered);
    }

    static bool differ(const T& first, const T& second) { return bindableValuesDiffer(first, second); }
};
