#pragma once

#include "settings/bindablestring.h"
#include "settings/isettings.h"

/// What to download besides the bases.
/// The property name is the key; the Qt properties are listed in this order.
class DownloadingSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableString* DownloadLocalizations READ DownloadLocalizations)

public:
    Q_INVOKABLE DownloadingSettings();

    /// Localizations to download besides the bases.
    BindableString* DownloadLocalizations() { return &m_downloadLocalizations; }
    const BindableString* DownloadLocalizations() const { return &m_downloadLocalizations; }

private:
    BindableString m_downloadLocalizations;
};

Q_DECLARE_METATYPE(const DownloadingSettings*)
