/*
 * Registers the group's pointer type with Qt at construction and passes the object given to each
 * WRITE function, with the matching member, to assignSettingValue. The members are never replaced,
 * so addresses handed out earlier by the READ functions stay valid while the group lives.
 */
#include "settings/connectionsettings.h"

#include "settings/assignsettingvalue.h"

ConnectionSettings::ConnectionSettings() {
    // Registering a type again returns the same id, so constructing several groups is harmless.
    qRegisterMetaType<ConnectionSettings*>();
}

void ConnectionSettings::setTimeoutConnection(BindableInteger* value) {
    assignSettingValue(m_timeoutConnection, value);
}

void ConnectionSettings::setUsePassiveFtpMode(BindableBool* value) {
    assignSettingValue(m_usePassiveFtpMode, value);
}

void ConnectionSettings::setUseProxyServer(BindableBool* value) {
    assignSettingValue(m_useProxyServer, value);
}

void ConnectionSettings::setAutomaticallyDetectProxyServerSettings(BindableBool* value) {
    assignSettingValue(m_automaticallyDetectProxyServerSettings, value);
}

void ConnectionSettings::setPortProxyServer(BindableInteger* value) {
    assignSettingValue(m_portProxyServer, value);
}

void ConnectionSettings::setByPassProxyServer(BindableBool* value) {
    assignSettingValue(m_byPassProxyServer, value);
}

void ConnectionSettings::setDownloadPatches(BindableBool* value) {
    assignSettingValue(m_downloadPatches, value);
}

void ConnectionSettings::setRetranslateDiffs(BindableBool* value) {
    assignSettingValue(m_retranslateDiffs, value);
}
