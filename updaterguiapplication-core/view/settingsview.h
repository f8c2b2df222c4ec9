#pragma once

#include "view/view.h"

#include "ui_settingsview.h"

#include <QDialog>
#include <QString>

class ILocalizationManager;
class QLineEdit;
class QPlimbContainer;

/// The settings dialog: the form "SettingsClass" (settingsview.ui) on a QDialog with the View mixin. It
/// registers 84 of the form's widgets under their keys (the object name, except "unitText" and the three
/// "data...LogFileText" keys, which begin in lower case), switches the pages, checks the fields before
/// OK and Apply, opens the folder and file choosers, keeps the proxy port in range and records a
/// changed Orv consent in the agreements record. It never reads the settings model: the settings
/// presenter binds the registered widgets to its copy of the model.
///
/// The view lives for the whole run; every opening runs executeView() on it, so the page shown and a
/// consent change not yet recorded carry over from one opening to the next. GUI thread only.
class SettingsView : public QDialog, public View {
    Q_OBJECT
public:
    /// Neither argument is owned. Throws RuntimeInitializationException "View signals initialize failed"
    /// when one of its sixteen connections fails, and what resolving the update processor throws.
    Q_INVOKABLE SettingsView(ILocalizationManager* localizationManager, QPlimbContainer* container);
    ~SettingsView() override;

    void setReportFileCreatedText(QString text) override;
    void setReportFileModifiedText(QString text) override;
    void setReportFileSizeText(QString text) override;
    void setReportFileAccessedText(QString text) override;
    void setReportSizeText(QString text) override;
    QString reportSizeText() override;
    void setTrayIconSettingsEnabled(bool enabled) override;
    void disableProxyAuthentication() override;

    Ui::SettingsClass ui;

signals:
    void pushButtonClearReport();
    void restoreSettings();
    /// The fields are valid and the presenter is to commit its copy (OK and Apply).
    void applySettings();

public slots:
    /// Retranslates the registered widgets, then the window title ("SettingsWindowsTitle").
    void languageChanged() override;
    /// Sets the port field to its minimum or maximum when the value lies outside them.
    void valuePortProxyServerChanged(int valuePortProxyServer);
    /// Disables the source folder chooser, the source path and the custom folder panel.
    void setNowCustomFolderView();
    void applyButtonEnabled(bool isEnable) override;
    void setViewModal(bool value) override;
    int executeView() override;
    void showView() override;
    void hideView() override;

protected slots:
    void pushButtonSelectSourceFolderClick();
    void pushButtonSelectUpdatesFolderClick();
    void pushButtonSelectTempFolderClick();
    void pushButtonSelectReportFileClick();
    void setPageGeneral();
    void setPageConnections();
    void setPageDownloads();
    void setPageReports();
    /// Valid fields: applySettings(), a changed consent recorded (as by Apply), then the dialog accepted;
    /// otherwise the dialog stays open.
    void clickedOkButton();
    /// Valid fields: applySettings(), then Apply enabled; valid or not, a changed consent is recorded.
    void clickedApplyButton();
    void orvStateChanged();
    /// The processor could not register the agreements: the consent box goes back, not marked as a
    /// change of the user's.
    void invertOrvCheckboxState();

private:
    /// A folder chosen in a modal chooser becomes the line edit's text; a cancelled or empty choice
    /// changes nothing.
    void selectFolder(QLineEdit* lineEdit);
    /// A report file chosen in the save-file chooser becomes the line edit's text.
    void selectReportFile(QLineEdit* lineEdit);
    bool connectSignals();
    void registerWidgets();
    void setCurrentPage(QPushButton* current);
    /// The checks of OK and Apply, each failing one shown by its own message; returns valid.
    bool verifyFields();
    void showFieldMessage(const char* key);
    /// Records the consent box's state in the agreements record and has the processor register it, when
    /// the user changed the box since it was last recorded.
    void recordOrvChange();

    ILocalizationManager* m_localizationManager;
    QPlimbContainer* m_container;
    bool m_valid = true;
    bool m_orvChanged = false;
    bool m_orvInverting = false;
};
