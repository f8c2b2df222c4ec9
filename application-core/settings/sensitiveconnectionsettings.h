#pragma once

#include "settings/bindablestring.h"
#include "settings/isettings.h"

/// The proxy credentials; the only group the settings files store protected.
/// The property name is the key; the Qt properties are listed in this order.
class SensitiveConnectionSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableString* UserNameProxyServer READ UserNameProxyServer)
    Q_PROPERTY(BindableString* PasswordProxyServer READ PasswordProxyServer)

public:
    Q_INVOKABLE SensitiveConnectionSettings();

    /// Proxy user name.
    BindableString* UserNameProxyServer() { return &m_userNameProxyServer; }
    const BindableString* UserNameProxyServer() const { return &m_userNameProxyServer; }

    /// Proxy password.
    BindableString* PasswordProxyServer() { return &m_passwordProxyServer; }
    const BindableString* PasswordProxyServer() const { return &m_passwordProxyServer; }

private:
    BindableString m_userNameProxyServer;
    BindableString m_passwordProxyServer;
};

Q_DECLARE_METATYPE(const SensitiveConnectionSettings*)
