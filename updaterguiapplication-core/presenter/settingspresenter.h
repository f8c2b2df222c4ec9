#pragma once

#include "presenter/boundsettings.h"
#include "presenter/isettingspresenter.h"

#include "settings/updaterconfigurationmodel.h"

#include <QList>
#include <QString>

class GuiBinding;
class ILocalizationManager;
class IUpdaterConfigurationModel;
class QPlimbContainer;
class SettingsView;

/// The presenter of the settings dialog. It edits its own copy of the settings model, bound to the
/// dialog's registered widgets, keeps Apply enabled exactly while what the dialog shows differs from the
/// model, corrects the report size, shows the report file's facts, restores factory defaults into the
/// copy, empties the report file, and commits the copy when the view asks to apply.
///
/// Decision (mend): the dialog compares and commits only the values it shows (BoundSettings). Copying
/// whole groups back would give values that changed in the model while the dialog was open (the end of
/// a run: LastUpdate, ReturnCodeDesc; a newer catalogue: the products; Restore: ConfigVersion) the
/// values of the moment it opened.
///
/// Lives for the whole run with its view and its copy. GUI thread only.
class SettingsPresenter : public ISettingsPresenter {
    Q_OBJECT
public:
    /// None of the arguments is owned. Throws ArgumentException "view", "model", "guiBinding",
    /// "container" or "localizationManager" for the first null one, RuntimeInitializationException "View
    /// signals initialize failed" when one of the four checked connections fails, and what binding throws.
    Q_INVOKABLE SettingsPresenter(SettingsView* view, IUpdaterConfigurationModel* model,
                                  GuiBinding* guiBinding, QPlimbContainer* container,
                                  ILocalizationManager* localizationManager);
    ~SettingsPresenter() override;

    /// Binds the view's registered widgets to the group's values of the same names.
    void bindSettings(QObject* settings) override;

signals:
    void setCustomFolderView();
    /// The model took the dialog's values; the main presenter saves the settings files.
    void settingsChanged();
    /// The report file was emptied.
    void reportCleared();

public slots:
    /// Refreshes the report file's facts, copies the model afresh and runs the dialog modally.
    void run() override;
    void languageChanged() override;
    /// The list goes to the view, which drops it.
    void setLanguagesList(QList<QString> languages) override;
    void clearReport() override;
    /// The factory values of seven groups go into the copy (not the downloads, the agreement or the
    /// schedule); nothing is committed.
    void setDefaultSettings() override;
    /// Commits the shown values into the model when they differ, then settingsChanged().
    void applySettings();
    /// Apply is enabled exactly while a shown value differs from the model's.
    void verifyChangeSettings();
    /// Keeps the report size between 64 and 4194240 (kilobytes).
    void verifyReportSizeValue();

private:
    void connectSignals();
    /// The four texts about the report file (the model's ReportFileName, else "report.txt").
    void updateReportFileInfo();
    /// Whether every shown value of the copy equals the model's.
    bool shownValuesEqual();

    SettingsView* m_view;
    IUpdaterConfigurationModel* m_model;
    UpdaterConfigurationModel m_copy;
    GuiBinding* m_guiBinding;
    QPlimbContainer* m_container;
    ILocalizationManager* m_localizationManager;
    BoundSettings m_bound;
};
