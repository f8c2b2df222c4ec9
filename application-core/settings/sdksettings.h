#pragma once

#include "settings/bindablestring.h"
#include "settings/isettings.h"

/// Where the primary update index lies on the source.
/// The property name is the key; the Qt properties are listed in this order.
class SdkSettings : public ISettings {
    Q_OBJECT
    Q_PROPERTY(BindableString* PrimaryIndexFileName READ PrimaryIndexFileName WRITE setPrimaryIndexFileName)
    Q_PROPERTY(BindableString* PrimaryIndexRelativeUrlPath READ PrimaryIndexRelativeUrlPath WRITE
                   setPrimaryIndexRelativeUrlPath)

public:
    Q_INVOKABLE SdkSettings();

    /// File name of the primary update index.
    BindableString* PrimaryIndexFileName() { return &m_primaryIndexFileName; }
    const BindableString* PrimaryIndexFileName() const { return &m_primaryIndexFileName; }
    void setPrimaryIndexFileName(BindableString* value);

    /// Folder of the primary update index on the source.
    BindableString* PrimaryIndexRelativeUrlPath() { return &m_primaryIndexRelativeUrlPath; }
    const BindableString* PrimaryIndexRelativeUrlPath() const { return &m_primaryIndexRelativeUrlPath; }
    void setPrimaryIndexRelativeUrlPath(BindableString* value);

private:
    BindableString m_primaryIndexFileName;
    BindableString m_primaryIndexRelativeUrlPath;
};

Q_DECLARE_METATYPE(const SdkSettings*)
