#pragma once

#include "settings/bindablebool.h"
#include "settings/bindablestring.h"
#include "settings/isettings.h"

/// Where updates come from.
/// The property name is the key; the Qt properties are listed in this order.
class UpdatesSourceSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableString* SourceCustomPath READ SourceCustomPath)
    Q_PROPERTY(BindableBool* SourceCustom READ SourceCustom)
    Q_PROPERTY(BindableBool* SourceTlabServer READ SourceTlabServer WRITE setSourceTlabServer)

public:
    Q_INVOKABLE UpdatesSourceSettings();

    /// Custom update source (folder or address).
    BindableString* SourceCustomPath() { return &m_sourceCustomPath; }
    const BindableString* SourceCustomPath() const { return &m_sourceCustomPath; }

    /// Update from the custom source.
    BindableBool* SourceCustom() { return &m_sourceCustom; }
    const BindableBool* SourceCustom() const { return &m_sourceCustom; }

    /// Update from the maker's update servers.
    BindableBool* SourceTlabServer() { return &m_sourceTlabServer; }
    const BindableBool* SourceTlabServer() const { return &m_sourceTlabServer; }
    void setSourceTlabServer(BindableBool* value);

private:
    BindableString m_sourceCustomPath;
    BindableBool m_sourceCustom;
    BindableBool m_sourceTlabServer;
};

Q_DECLARE_METATYPE(const UpdatesSourceSettings*)
