/*
 * Keeps the connection options as observable values inside the group and hands out their addresses
 * through READ functions. A caller changes an option by calling setValue on the returned object
 * or, where a WRITE function exists, by giving it another object to take the value from. Because
 * the property names serve as keys in the settings file, renaming a property makes a value stored
 * under the old name count as missing.
 */
#pragma once

#include "settings/bindablebool.h"
#include "settings/bindableinteger.h"
#include "settings/bindablestring.h"
#include "settings/isettings.h"

/// Connection settings: time-out, FTP mode, the proxy server and what to download besides the bases.
/// The property name is the key; the Qt properties are listed in this order.
class ConnectionSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableInteger* TimeoutConnection READ TimeoutConnection WRITE setTimeoutConnection)
    Q_PROPERTY(BindableBool* UsePassiveFtpMode READ UsePassiveFtpMode WRITE setUsePassiveFtpMode)
    Q_PROPERTY(BindableBool* UseProxyServer READ UseProxyServer WRITE setUseProxyServer)
    Q_PROPERTY(BindableBool* AutomaticallyDetectProxyServerSettings READ
                   AutomaticallyDetectProxyServerSettings WRITE setAutomaticallyDetectProxyServerSettings)
    Q_PROPERTY(BindableBool* UseSpecifiedProxyServerSettings READ UseSpecifiedProxyServerSettings)
    Q_PROPERTY(BindableString* AddressProxyServer READ AddressProxyServer)
    Q_PROPERTY(BindableInteger* PortProxyServer READ PortProxyServer WRITE setPortProxyServer)
    Q_PROPERTY(BindableBool* UseAuthenticationProxyServer READ UseAuthenticationProxyServer)
    Q_PROPERTY(BindableBool* ByPassProxyServer READ ByPassProxyServer WRITE setByPassProxyServer)
    Q_PROPERTY(BindableBool* DownloadPatches READ DownloadPatches WRITE setDownloadPatches)
    Q_PROPERTY(BindableBool* RetranslateDiffs READ RetranslateDiffs WRITE setRetranslateDiffs)

public:
    // A new group holds the empty value of each kind: 0, false or empty text. Factory values such
    // as port 8080 are written by DefaultSettings, not here. Q_INVOKABLE lets Qt create the group
    // through its meta-object.
    Q_INVOKABLE ConnectionSettings();

    /// Connection time-out.
    BindableInteger* TimeoutConnection() { return &m_timeoutConnection; }
    // A const group yields pointers to const, so setValue cannot be called through them; the other
    // const overloads here work alike.
    const BindableInteger* TimeoutConnection() const { return &m_timeoutConnection; }
    // The argument stays the caller's and serves only as a source. DefaultSettings passes an
    // object that lives on its stack, so no WRITE function here may keep the pointer.
    void setTimeoutConnection(BindableInteger* value);

    /// Use passive mode for FTP sources.
    BindableBool* UsePassiveFtpMode() { return &m_usePassiveFtpMode; }
    const BindableBool* UsePassiveFtpMode() const { return &m_usePassiveFtpMode; }
    void setUsePassiveFtpMode(BindableBool* value);

    /// Connect through a proxy server.
    BindableBool* UseProxyServer() { return &m_useProxyServer; }
    const BindableBool* UseProxyServer() const { return &m_useProxyServer; }
    void setUseProxyServer(BindableBool* value);

    /// Detect the proxy automatically.
    BindableBool* AutomaticallyDetectProxyServerSettings() {
        return &m_automaticallyDetectProxyServerSettings;
    }
    const BindableBool* AutomaticallyDetectProxyServerSettings() const {
        return &m_automaticallyDetectProxyServerSettings;
    }
    void setAutomaticallyDetectProxyServerSettings(BindableBool* value);

    /// Use the proxy address and port below.
    BindableBool* UseSpecifiedProxyServerSettings() { return &m_useSpecifiedProxyServerSettings; }
    // Having no WRITE function, this property makes QObject::setProperty return false; its value
    // changes only through the object that the non-const overload returns. DefaultSettings
    // therefore leaves it false.
    const BindableBool* UseSpecifiedProxyServerSettings() const { return &m_useSpecifiedProxyServerSettings; }

    /// Proxy address.
    BindableString* AddressProxyServer() { return &m_addressProxyServer; }
    // This property has no WRITE function either, so the factory address is empty although the
    // factory port is 8080.
    const BindableString* AddressProxyServer() const { return &m_addressProxyServer; }

    /// Proxy port.
    BindableInteger* PortProxyServer() { return &m_portProxyServer; }
    const BindableInteger* PortProxyServer() const { return &m_portProxyServer; }
    void setPortProxyServer(BindableInteger* value);

    /// Authenticate at the proxy with the credentials of SensitiveConnectionSettings.
    BindableBool* UseAuthenticationProxyServer() { return &m_useAuthenticationProxyServer; }
    const BindableBool* UseAuthenticationProxyServer() const { return &m_useAuthenticationProxyServer; }

    /// Bypass the proxy server.
    BindableBool* ByPassProxyServer() { return &m_byPassProxyServer; }
    const BindableBool* ByPassProxyServer() const { return &m_byPassProxyServer; }
    // Nothing here reconciles the proxy flags with each other: the factory defaults hold
    // UseProxyServer false and ByPassProxyServer true at the same time.
    void setByPassProxyServer(BindableBool* value);

    /// Download patches as well as bases.
    BindableBool* DownloadPatches() { return &m_downloadPatches; }
    const BindableBool* DownloadPatches() const { return &m_downloadPatches; }
    void setDownloadPatches(BindableBool* value);

    /// Mirror differential updates as well.
    BindableBool* RetranslateDiffs() { return &m_retranslateDiffs; }
    const BindableBool* RetranslateDiffs() const { return &m_retranslateDiffs; }
    void setRetranslateDiffs(BindableBool* value);

private:
    // The values are direct members, so callers must neither delete a returned pointer nor use it
    // after the group is gone.
    BindableInteger m_timeoutConnection;
    BindableBool m_usePassiveFtpMode;
    BindableBool m_useProxyServer;
    BindableBool m_automaticallyDetectProxyServerSettings;
    BindableBool m_useSpecifiedProxyServerSettings;
    BindableString m_addressProxyServer;
    BindableInteger m_portProxyServer;
    BindableBool m_useAuthenticationProxyServer;
    BindableBool m_byPassProxyServer;
    BindableBool m_downloadPatches;
    BindableBool m_retranslateDiffs;
};

// Qt knows pointers to QObject classes by itself, but not pointers to const ones. DefaultSettings
// has a property of this type, which needs the declaration to travel in a QVariant.
Q_DECLARE_METATYPE(const ConnectionSettings*)
