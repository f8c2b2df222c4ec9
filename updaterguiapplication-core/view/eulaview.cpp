/*
 * Asks for two acceptances and either records both or ends the process. The constructor connects
 * the form, fills the registry and sets up the agreement text; from then on the check boxes flip
 * two flags, which decide whether OK is enabled. OK writes to the agreements record and hides the
 * dialog, which lets executeView() return. Cancel, closeView(), reject() and a close while visible
 * all meet in endDeclined(), which does not return.
 */
#include "view/eulaview.h"

#include "ui_eulaview.h"

#include "shared/connectioncheck.h"
#include "view/agreementdialog.h"
#include "view/agreementsrecord.h"

#include "localization/ilocalizationmanager.h"

#include <QCloseEvent>

#include <cstdlib>

namespace {

const char source[] = "eulaview";

const AgreementFile licenseFile = {"license.txt",
                                   "EULA and Privacy Policy file not found in application directory",
                                   "Cannot open EULA and Privacy Policy file"};

const QString& licensePath() {
    // Worked out at the first call and kept; if that call throws, the next one tries again.
    static const QString path = agreementFilePath(licenseFile);
    return path;
}

// The user declined: the standard exit (the process's exit handlers run), so that nothing of the start
// runs after the dialog and nothing is recorded.
[[noreturn]] void endDeclined() {
    // The stack is not unwound: destructors of local objects in the callers do not run.
    std::exit(-2);
}

} // namespace

EulaView::EulaView(ILocalizationManager* localizationManager, QPlimbContainer* container)
    : QDialog(nullptr)
    , m_localizationManager(localizationManager)
    , m_container(container)
    , m_form(std::make_unique<Ui::Eula>()) {
    m_form->setupUi(this);

    ConnectionCheck check;
    check << connect(localizationManager, &ILocalizationManager::languageChanged, this,
                     &EulaView::languageChanged);
    check << connect(m_form->buttonOk, &QPushButton::clicked, this, &EulaView::okButtonClicked);
    check << connect(m_form->buttonCancel, &QPushButton::clicked, this, &EulaView::cancelButtonClicked);
    // Each flag follows its box before the OK state is computed from the flags.
    check << connect(m_form->checkboxEula, &QCheckBox::stateChanged, this, &EulaView::eulaStateChanged);
    check << connect(m_form->checkboxEula, &QCheckBox::stateChanged, this, &EulaView::okButtonStateChanged);
    check << connect(m_form->checkboxPrivacyPolicy, &QCheckBox::stateChanged, this,
                     &EulaView::privacyPolicyStateChanged);
    check << connect(m_form->checkboxPrivacyPolicy, &QCheckBox::stateChanged, this,
                     &EulaView::okButtonStateChanged);
    // Checked before the manager is used further: connect() fails for a null manager, so the
    // constructor throws here.
    check.requireAll("View signals initialize failed");

    registry.insert(QStringLiteral("buttonOk"), m_form->buttonOk);
    registry.insert(QStringLiteral("buttonCancel"), m_form->buttonCancel);
    registry.insert(QStringLiteral("checkboxEula"), m_form->checkboxEula);
    registry.insert(QStringLiteral("checkboxPrivacyPolicy"), m_form->checkboxPrivacyPolicy);
    registry.insert(QStringLiteral("textBrowserAgreements"), m_form->textBrowserAgreements);
    registry.insert(QStringLiteral("labelEula"), m_form->labelEula);

    retranslate(localizationManager);
    finishAgreementDialog(this, localizationManager, "dialogEula", m_form->textBrowserAgreements, licenseFile,
                          licensePath());
}

// Defined here because unique_ptr needs the complete Ui::Eula to delete it, and the header only
// declares that class.
EulaView::~EulaView() = default;

void EulaView::languageChanged() {
    retranslate(m_localizationManager);
}

void EulaView::showView() {
    show();
}

void EulaView::hideView() {
    hide();
}

void EulaView::closeView() {
    endDeclined();
}

int EulaView::executeView() {
    return executeDialog(this);
}

void EulaView::okButtonClicked() {
    {
        // The braces end the record's life before the dialog is hidden. A failed check throws, so
        // the setters after it and hideView() are skipped and the dialog stays open.
        AgreementsRecord record(m_container, source, __LINE__);
        AgreementsRecord::check(record->SetEulaAcceptanceTime(AgreementsRecord::now()), source, __LINE__,
                                u"Can't set eula acceptance time");
        AgreementsRecord::check(record->SetEula(true), source, __LINE__, u"Can't set EULA acceptance fact");
        AgreementsRecord::check(record->SetPrivacyPolicy(true), source, __LINE__,
                                u"Can't set privacy policy acceptance fact");
    }
    hideView();
}

void EulaView::cancelButtonClicked() {
    endDeclined();
}

void EulaView::okButtonStateChanged() {
    // Ticking one box gives true && false, so OK stays disabled; ticking the other enables it. Run
    // before the flag flips, this would lag one click behind.
    m_form->buttonOk->setEnabled(m_eulaAccepted && m_privacyPolicyAccepted);
}

void EulaView::eulaStateChanged() {
    // Flips the flag without reading the box, so the two agree only if the box starts unticked and
    // has two states.
    m_eulaAccepted = !m_eulaAccepted;
}

void EulaView::privacyPolicyStateChanged() {
    m_privacyPolicyAccepted = !m_privacyPolicyAccepted;
}

void EulaView::reject() {
    endDeclined();
}

void EulaView::closeEvent(QCloseEvent* event) {
    // Decision: only a dialog on screen is being declined; a close of the hidden dialog (after OK) is
    // not the user's answer and closes it as any window.
    if (isVisible())
        endDeclined();
    QDialog::closeEvent(event);
}
