#pragma once

#include <QObject>
#include <QString>

/// Switches the application to a newer catalogue and products text table that an update delivered into
/// "Bases", and back to the program folder's files.
class IUpdatableConfigManager : public QObject {
    Q_OBJECT
public:
    /// True when the catalogue at configurationPath validates and the products table at localizationPath
    /// can be opened; an empty path passes. Never throws.
    virtual bool check(QString configurationPath, QString localizationPath) = 0;
    /// Takes the non-empty paths into use, emits newVersionLoaded() then configVersionChanged(), and
    /// returns true. On failure goes back to the program folder's files (reset()) and returns false.
    virtual bool apply(QString configurationPath, QString localizationPath) = 0;
    /// Goes back to the program folder's files; true (after one configVersionChanged()) when something
    /// was switched.
    virtual bool reset() = 0;

signals:
    /// A newer catalogue is in use since date (seconds since 1970-01-01 00:00 UTC).
    void newVersionLoaded(uint date);
    /// The catalogue or the products texts changed; listeners read them again.
    void configVersionChanged();

protected:
    IUpdatableConfigManager() = default;
};
