#pragma once

#include "view/view.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Orv;
} // namespace Ui

class ILocalizationManager;
class QPlimbContainer;

/// The Orv statistics dialog (form "Orv"): the text of "orv.txt" from the program folder and one check
/// box; OK is enabled only while it is ticked.
///
/// OK and Cancel both record the decision, the state of the box: the setting AgreedWithOrv of the
/// model's agreement group (stored and notified, also when unchanged), then in the agreements record of
/// the update processor the fact that the decision was made, its time (UTC) and the decision, then the
/// agreement group is saved into the settings file; the dialog is hidden, which ends its modal run. The
/// close button and Escape reject the dialog and record nothing.
///
/// The constructor reads the text file at once and throws its IORangeException (missing) or
/// IORangeExceptionWithErrorCode (cannot be opened), and RuntimeInitializationException "View signals
/// initialize failed" when a connection fails. GUI thread only.
class OrvView : public QDialog, public View {
    Q_OBJECT
public:
    Q_INVOKABLE OrvView(ILocalizationManager* localizationManager, QPlimbContainer* container);
    ~OrvView() override;

public slots:
    /// Re-translates the registered widgets; the window title keeps its text.
    void languageChanged() override;
    void showView() override;
    /// Hides the dialog, which ends a running executeView().
    void hideView() override;
    /// QDialog::exec().
    int executeView() override;
    /// Records the decision and hides the dialog. Throws oru::SystemException (source "orvview") when the
    /// record cannot be had or a setter fails, and what the container's resolves raise.
    void okButtonClicked();
    /// As okButtonClicked(): Cancel records the state of the box too.
    void cancelButtonClicked();
    /// Enables OK exactly while the box is ticked.
    void okButtonStateChanged();
    void orvStateChanged();

private:
    void recordDecision();

    ILocalizationManager* m_localizationManager;
    QPlimbContainer* m_container;
    bool m_orvAccepted = false;
    std::unique_ptr<Ui::Orv> m_form;
};
