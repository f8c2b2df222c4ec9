#pragma once

#include "settings/bindableobject.h"
#include "settings/ibindableobjecttranslator.h"

#include <QMetaType>
#include <QVariant>
#include <stdexcept>

/// The translator of one kind of observable value (Kind derives from BindableObject).
template <typename Kind>
class GenericBindableObjectTranslator : public IBindableObjectTranslator {
public:
    BindableObject* convert(const QVariant& variant) const override {
        if (!check(variant))
            throw std::invalid_argument("Incompatible variant type");
        QObject* object = nullptr;
        if (QMetaType::typeFlags(variant.userType()) & QMetaType::PointerToQObject)
            object = variant.value<QObject*>();
        else
            object = variant.value<Kind*>();
        return qobject_cast<Kind*>(object);
    }

    bool check(const QVariant& variant) const override { return m_typeId == variant.userType(); }

    int typeId() const override { return m_typeId; }

    /// Set once, when the kind's pointer type has been registered.
    void setTypeId(int typeId) { m_typeId = typeId; }

private:
    int m_typeId = 0;
};
