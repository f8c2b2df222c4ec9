#pragma once

#include "view/view.h"

#include <QDialog>

#include <memory>

namespace Ui {
class Eula;
} // namespace Ui

class ILocalizationManager;
class QCloseEvent;
class QPlimbContainer;

/// The EULA and privacy-policy dialog (form "Eula"): the texts of "license.txt" from the program folder
/// and one check box for each agreement; OK is enabled only while both are ticked.
///
/// OK records the acceptance time, the EULA fact and the privacy-policy fact in the agreements record of
/// the update processor (in that order) and hides the dialog, which ends its modal run. Every other way
/// out (Cancel, closeView(), the window's close button, Escape) ends the process at once with exit code
/// -2 and records nothing.
///
/// The constructor reads the text file at once and throws its IORangeException (missing) or
/// IORangeExceptionWithErrorCode (cannot be opened), and RuntimeInitializationException "View signals
/// initialize failed" when a connection fails. GUI thread only.
class EulaView : public QDialog, public View {
    Q_OBJECT
public:
    Q_INVOKABLE EulaView(ILocalizationManager* localizationManager, QPlimbContainer* container);
    ~EulaView() override;

public slots:
    /// Re-translates the registered widgets; the window title keeps its text.
    void languageChanged() override;
    void showView() override;
    /// Hides the dialog, which ends a running executeView().
    void hideView() override;
    /// Ends the process with exit code -2.
    void closeView();
    /// QDialog::exec().
    int executeView() override;
    /// Records both acceptances and their time, then hides the dialog. Throws oru::SystemException
    /// (source "eulaview") when the record cannot be had or a setter fails.
    void okButtonClicked();
    /// Ends the process with exit code -2.
    void cancelButtonClicked();
    /// Enables OK exactly while both agreements are ticked.
    void okButtonStateChanged();
    void eulaStateChanged();
    void privacyPolicyStateChanged();

public:
    /// Escape and the close button: the process ends with exit code -2.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ILocalizationManager* m_localizationManager;
    QPlimbContainer* m_container;
    bool m_eulaAccepted = false;
    bool m_privacyPolicyAccepted = false;
    std::unique_ptr<Ui::Eula> m_form;
};
