#pragma once

#include <QObject>
#include <QString>

/// The text tables: every text the user sees is looked up here by key and context. The tables are INI
/// files (UTF-8): the UI table "locale_ui.ini" (window texts and, under "Localization", the language
/// name), the products table (names of the catalogue's pages, groups and products) and, in normal mode,
/// a user language file delivered by an update, which takes the place of the products table.
///
/// A table key is context + ":" + key, or the key alone when the context is empty. A value that holds a
/// comma must be quoted in the file ("a, b"), else the INI reader splits it into a list and the lookup
/// yields nothing.
class ILocalizationManager : public QObject {
    Q_OBJECT
public:
    /// The value of "Localization" in the UI table; empty when the UI table could not be opened.
    virtual QString language() = 0;
    /// The text of the key: the UI table's when it has a non-empty one, else the user language file's
    /// when one is set, else the products table's; empty when none holds it.
    virtual QString lookup(QString key, QString context) = 0;
    /// lookup(), or, when that is empty, the key with every "_" replaced by " ".
    virtual QString translate(QString key, QString context);
    /// Whether the UI table could be opened when the manager was built.
    virtual bool hasUiFile() = 0;
    /// Whether the file at path can be opened for reading (the fixed manager: always true).
    virtual bool canOpen(QString path) = 0;
    /// Takes the file at path as the user language file in place of the products table (the fixed
    /// manager ignores it). Does not emit languageChanged().
    virtual void setUserLanguageFile(QString path) = 0;
    /// Drops the user language file; true when one was set (the fixed manager: always false). Does not
    /// emit languageChanged().
    virtual bool resetUserLanguageFile() = 0;

    /// The front ends' name for lookup().
    QString text(QString key, QString context) { return lookup(key, context); }

signals:
    /// Callers that changed the tables call it (calling a signal emits it); views re-translate on it.
    /// Decision: the one signal lives here and the managers do not declare their own, so connections made
    /// through the interface and through a manager's class both see every emission.
    void languageChanged();

protected:
    ILocalizationManager() = default;
};
