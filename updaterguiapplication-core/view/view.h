#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

class ILocalizationManager;
class QDialog;
class QWidget;

/// The mixin of every window of the windowed edition, the second base after the Qt widget class (it is
/// not a QObject). It gives a window:
/// - a registry of its translatable widgets, keyed by localization key (by convention the widget's
///   object name; where a key equals a settings property name it is also the binding key);
/// - the view operations through which presenters drive a window, each doing nothing here, so a window
///   overrides only what it needs (those that are slots are declared again as slots by the views);
/// - retranslation of the registered widgets from the string tables;
/// - the opener of online-help links.
///
/// GUI thread only.
class View {
public:
    virtual ~View();

    virtual void setReportFileCreatedText(QString text);
    virtual void setReportFileModifiedText(QString text);
    virtual void setReportFileSizeText(QString text);
    virtual void setReportFileAccessedText(QString text);
    /// The views that register from outside insert (key, widget), replacing an entry of the same key.
    virtual void registerWidget(QWidget* widget, QString key);
    virtual void addPage(QString pageName);
    virtual void addGroup(QString pageName, QString groupName);
    virtual void refreshPages();
    virtual void setReportSizeText(QString text);
    /// Replaces the whole report text.
    virtual void setReportText(QString text);
    /// Returns an empty text here.
    virtual QString reportSizeText();
    virtual void applyButtonEnabled(bool isEnable);
    /// The time of day of the schedule, handed over by the scheduler presenter; no view uses it.
    virtual void setShedulerTime(QTime time);
    /// The language names the settings presenter receives; no view uses them.
    virtual void setLanguagesList(QList<QString> languages);
    virtual void setTrayIconSettingsEnabled(bool enabled);
    virtual void disableProxyAuthentication();
    virtual void languageChanged();
    virtual void initTextArea();
    virtual void setViewModal(bool value);
    virtual void showView();
    virtual void hideView();
    /// Returns 1 here; dialog views return QDialog::exec() through executeDialog().
    virtual int executeView();
    /// Empties the registry here; the widgets stay on screen but are no longer retranslated.
    virtual void clearView();
    /// Sets the text by the widget's exact class name (a subclass matches nothing): "QLabel" setText and
    /// adjustSize; "QCheckBox", "QPushButton", "QRadioButton" setText; "QGroupBox" setTitle; any other
    /// class keeps its text.
    virtual void setWidgetText(QWidget* widget, QString text);

    /// A copy of the registry; look a widget up with value(key), which gives null for an absent key.
    QMap<QString, QWidget*> registeredWidgets() const;

    /// For every registered key in ascending order, the raw text ILocalizationManager::text(key, "")
    /// (no fallback) goes to setWidgetText; an empty text leaves the widget as it is.
    void retranslate(ILocalizationManager* localizationManager);

    /// Opens a page of the online help in the user's browser: the built-in help address with the query
    /// "hl" (the language), "link" (the topic: "kb", "new_version" or "forum"), "pid" "trp" and "version"
    /// "4.1.0.474". The query is built with QUrlQuery, each value percent-encoded, so a language holding
    /// "&", "#", "+" or blanks stays inside "hl". The result of opening is not examined.
    static void openHelpLink(QString language, const char* topic);

    /// QDialog::exec() of the dialog, then the exception that a handler of the dialog's events raised
    /// during it is rethrown here (the application keeps such exceptions inside the event dispatch, see
    /// GuiApplication), as if it had left exec. Dialog views implement executeView() with it.
    static int executeDialog(QDialog* dialog);

protected:
    View() = default;

    /// Localization key -> widget, ordered by key. The widgets belong to the window's Qt object tree.
    QMap<QString, QWidget*> registry;
};
