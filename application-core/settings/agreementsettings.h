#pragma once

#include "settings/bindablebool.h"
#include "settings/isettings.h"

/// The user's agreements.
/// The property name is the key; the Qt properties are listed in this order.
class AgreementSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableBool* AgreedWithOrv READ AgreedWithOrv WRITE setAgreedWithOrv)

public:
    Q_INVOKABLE AgreementSettings();

    /// The user agreed to take part in the Orv statistics network.
    BindableBool* AgreedWithOrv() { return &m_agreedWithOrv; }
    const BindableBool* AgreedWithOrv() const { return &m_agreedWithOrv; }
    void setAgreedWithOrv(BindableBool* value);

private:
    BindableBool m_agreedWithOrv;
};

Q_DECLARE_METATYPE(const AgreementSettings*)
