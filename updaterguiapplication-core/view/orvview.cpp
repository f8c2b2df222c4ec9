/*
 * Shows an agreement and stores the user's answer both in the settings and in the agreements
 * record. Ticking the box flips m_orvAccepted, the state that the OK button and recordDecision()
 * work from. OK and Cancel both call recordDecision() and then hide the dialog, which lets
 * executeView() return. Escape goes through QDialog's own reject() and so bypasses the recording.
 */
#include "view/orvview.h"

#include "ui_orvview.h"

#include "anytag.h"
#include "shared/connectioncheck.h"
#include "view/agreementdialog.h"
#include "view/agreementsrecord.h"

#include "localization/ilocalizationmanager.h"
#include "qplimbpointer.h"
#include "settings/agreementsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/iupdaterconfigurationmodel.h"

namespace {

const char source[] = "orvview";

const AgreementFile orvFile = {"orv.txt", "Orv agreement file not found in application directory",
                               "Cannot open Orv agreement file"};

const QString& orvPath() {
    static const QString path = agreementFilePath(orvFile);
    return path;
}

} // namespace

OrvView::OrvView(ILocalizationManager* localizationManager, QPlimbContainer* container)
    : QDialog(nullptr)
    , m_localizationManager(localizationManager)
    , m_container(container)
    , m_form(std::make_unique<Ui::Orv>()) {
    m_form->setupUi(this);

    ConnectionCheck check;
    check << connect(localizationManager, &ILocalizationManager::languageChanged, this,
                     &OrvView::languageChanged);
    check << connect(m_form->buttonOk, &QPushButton::clicked, this, &OrvView::okButtonClicked);
    check << connect(m_form->buttonCancel, &QPushButton::clicked, this, &OrvView::cancelButtonClicked);
    // The flag follows the box before the OK state is computed from it.
    check << connect(m_form->checkboxOrv, &QCheckBox::stateChanged, this, &OrvView::orvStateChanged);
    check << connect(m_form->checkboxOrv, &QCheckBox::stateChanged, this, &OrvView::okButtonStateChanged);
    check.requireAll("View signals initialize failed");

    // The registry has to be filled before retranslate(), which works on the registered widgets.
    registry.insert(QStringLiteral("buttonOk"), m_form->buttonOk);
    registry.insert(QStringLiteral("buttonCancel"), m_form->buttonCancel);
    registry.insert(QStringLiteral("checkboxOrv"), m_form->checkboxOrv);
    registry.insert(QStringLiteral("textBrowserOrvAgreement"), m_form->textBrowserOrvAgreement);
    registry.insert(QStringLiteral("labelOrv"), m_form->labelOrv);

    retranslate(localizationManager);
    finishAgreementDialog(this, localizationManager, "dialogOrv", m_form->textBrowserOrvAgreement, orvFile,
                          orvPath());
}

// Ui::Orv is complete only in this source file, and unique_ptr needs that to delete the form.
OrvView::~OrvView() = default;

void OrvView::languageChanged() {
    retranslate(m_localizationManager);
}

void OrvView::showView() {
    show();
}

void OrvView::hideView() {
    hide();
}

int OrvView::executeView() {
    return executeDialog(this);
}

void OrvView::okButtonClicked() {
    recordDecision();
    hideView();
}

// With the box ticked, Cancel records true just as OK does. A false answer comes through here,
// since OK is disabled while the box is unticked.
void OrvView::cancelButtonClicked() {
    recordDecision();
    hideView();
}

void OrvView::okButtonStateChanged() {
    m_form->buttonOk->setEnabled(m_orvAccepted);
}

void OrvView::orvStateChanged() {
    // A flip, not a read of the box: the first change gives true, the second false, which fits a
    // two-state box that starts unticked.
    m_orvAccepted = !m_orvAccepted;
}

void OrvView::recordDecision() {
    // Taken once, so the setting and the record get the same answer whatever the listeners
    // notified by setValue() do.
    const bool value = m_orvAccepted;
    QPlimbPointer<IUpdaterConfigurationModel> model(m_container, anyTag());
    AgreementSettings* agreementSettings = model->agreementSettings();
    agreementSettings->AgreedWithOrv()->setValue(value); // notifies also when unchanged

    {
        AgreementsRecord record(m_container, source, __LINE__);
        // True for a refusal as well: Cancel with an unticked box stores true here and false in
        // SetOrv().
        AgreementsRecord::check(record->SetOrvWasSet(true), source, __LINE__,
                                u"Can't set the fact that orv agreement was set");
        AgreementsRecord::check(record->SetOrvFactChangeTime(AgreementsRecord::now()), source, __LINE__,
                                u"Can't set the orv fact change time");
        AgreementsRecord::check(record->SetOrv(value), source, __LINE__, u"Can't set orv agreement");
    }

    QPlimbPointer<IConfigurationFileManager> fileManager(m_container, anyTag());
    // Comes last: if a check above throws, this save is not reached, although the setting in
    // memory already holds the new value.
    fileManager->saveGroup(agreementSettings, fileManager->settingsFilePath());
}
