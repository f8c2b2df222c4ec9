/*
 * Runs the settings dialog: it connects the form's widgets, files them by key for translation and
 * binding, checks what was entered, and writes a changed consent to the agreements record. OK and
 * Apply start with the field check and, when it passes, emit applySettings() for a listener to
 * commit the values; the consent is recorded after that. Two flags tie the consent box to the
 * update processor: one marks a change still to be recorded, the other marks the view's own
 * reversal of the box after a failed registration.
 */
#include "view/settingsview.h"

#include "anytag.h"
#include "shared/connectioncheck.h"
#include "shared/editionicon.h"
#include "view/agreementsrecord.h"
#include "view/applicationmessage.h"

#include "common/argumentexception.h"
#include "common/runtimeinitializationexception.h"
#include "localization/ilocalizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QDir>
#include <QFileDialog>
#include <QFont>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {

// Goes with the numbers below into the agreements record's failures. The numbers are written out,
// not taken from __LINE__, so they stay the same when the calls move.
const char sourceFile[] = "settingsview";
// The source lines that the agreements record's failures carry.
constexpr std::int32_t accessAgreementsLine = 143;
constexpr std::int32_t setChangeTimeLine = 145;
constexpr std::int32_t setAgreementsLine = 146;

} // namespace

SettingsView::SettingsView(ILocalizationManager* localizationManager, QPlimbContainer* container)
    : QDialog(nullptr)
    , m_localizationManager(localizationManager)
    , m_container(container) {
    // Decision: the container always supplies both; a view built by hand without them fails at once
    // instead of at its first retranslation or Apply.
    if (!localizationManager)
        throw ArgumentException("localizationManager");
    if (!container)
        throw ArgumentException("container");

    // The widgets exist only from here on. The connections, the registry and the settings below
    // all use them, so this call must stay ahead of them.
    ui.setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    if (!connectSignals())
        throw RuntimeInitializationException("View signals initialize failed");
    registerWidgets();

    // The dialog starts on the general page. No page button has been clicked yet to switch the
    // panels, so the other three are hidden by hand, and the general button gets the disabled look
    // of the current page.
    ui.widget_download->hide();
    ui.widget_connection->hide();
    ui.widget_LogSettings->hide();
    setWindowIcon(editionIcon());

    ui.PageGeneral->setEnabled(false);
    ui.PageConnections->setEnabled(true);
    ui.PageDownloads->setEnabled(true);
    ui.PageReports->setEnabled(true);
    // Nothing has been changed yet; applyButtonEnabled() is the way for the presenter to turn the
    // button on.
    ui.Apply->setEnabled(false);

    // Limits typing to whole numbers from 1 to 99999999 without a leading zero: 64 can be typed, 0
    // and 064 cannot. The field can still be left empty, which verifyFields() deals with.
    ui.SizeLogFileValue->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]\\d{0,7}")), this));

    QFont font(QStringLiteral("MS Shell Dlg 2"));
    font.setPixelSize(12);
    // The casts give the braced list one element type, whatever widget class an entry has.
    for (QWidget* widget : {static_cast<QWidget*>(ui.labelHeaderTextOptionConnection),
                            static_cast<QWidget*>(ui.labelHeaderTextGeneralSettings),
                            static_cast<QWidget*>(ui.labelHeaderTextOptionDownloads),
                            static_cast<QWidget*>(ui.headerReports), static_cast<QWidget*>(ui.AddIconToTray)})
        widget->setFont(font);
}

SettingsView::~SettingsView() = default;

// Collects the result of each connect() and returns whether all were made. SIGNAL and SLOT names
// are matched as text at run time, so a renamed slot still compiles and is noticed only here,
// where the constructor turns the false result into an exception.
bool SettingsView::connectSignals() {
    ConnectionCheck check;
    check << connect(m_localizationManager, SIGNAL(languageChanged()), this, SLOT(languageChanged()));
    check << connect(ui.ButtonSelectSourceFolder, SIGNAL(clicked()), this,
                     SLOT(pushButtonSelectSourceFolderClick()));
    check << connect(ui.ButtonSelectUpdatesFolder, SIGNAL(clicked()), this,
                     SLOT(pushButtonSelectUpdatesFolderClick()));
    check << connect(ui.ButtonSelectTempFolder, SIGNAL(clicked()), this,
                     SLOT(pushButtonSelectTempFolderClick()));
    check << connect(ui.pushButtonSelectReportName, SIGNAL(clicked()), this,
                     SLOT(pushButtonSelectReportFileClick()));
    // Signal to signal: the view does nothing itself when the report is to be cleared or the
    // settings restored, it only passes the click on.
    check << connect(ui.clearReport, SIGNAL(clicked()), this, SIGNAL(pushButtonClearReport()));
    check << connect(ui.RestoreSettings, SIGNAL(clicked()), this, SIGNAL(restoreSettings()));
    check << connect(ui.Apply, SIGNAL(clicked()), this, SLOT(clickedApplyButton()));
    check << connect(ui.Ok, SIGNAL(clicked()), this, SLOT(clickedOkButton()));
    check << connect(ui.PageGeneral, SIGNAL(clicked()), this, SLOT(setPageGeneral()));
    check << connect(ui.PageConnections, SIGNAL(clicked()), this, SLOT(setPageConnections()));
    check << connect(ui.PageDownloads, SIGNAL(clicked()), this, SLOT(setPageDownloads()));
    check << connect(ui.PageReports, SIGNAL(clicked()), this, SLOT(setPageReports()));
    check << connect(ui.PortProxyServer, SIGNAL(valueChanged(int)), this,
                     SLOT(valuePortProxyServerChanged(int)));
    check << connect(ui.AgreedWithOrv, SIGNAL(stateChanged(int)), this, SLOT(orvStateChanged()));
    QPlimbPointer<IUpdateProcessor> processor(m_container, anyTag());
    // Brings back a failure of the registration that recordOrvChange() asks the processor for.
    check << connect(processor.data(), SIGNAL(registerAgreementsInfoFailed()), this,
                     SLOT(invertOrvCheckboxState()));
    processor.release();
    return check.allMade();
}

// Fills the registry that retranslate() works from and through which the presenter reaches the
// widgets. A widget added to the form must be added here too, or it is neither translated nor
// bound.
void SettingsView::registerWidgets() {
    const QList<QWidget*> byObjectName = {
        // The frame.
        ui.SettingsHeaderWindowName,
        ui.PageGeneral,
        ui.PageConnections,
        ui.PageDownloads,
        ui.PageReports,
        ui.RestoreSettings,
        ui.Ok,
        ui.Cancel,
        ui.Apply,
        // General.
        ui.groupNameGeneral,
        ui.labelHeaderTextGeneralSettings,
        ui.labelGeneral,
        ui.CreateCrashDumpFile,
        ui.TurnTrace,
        ui.AddIconToTray,
        ui.TrayIconConfigurationWidget,
        ui.AnimateIcon,
        ui.MinimizeProgramUponTermination,
        ui.AgreedWithOrv,
        // Connections.
        ui.groupNameConnections,
        ui.labelHeaderTextOptionConnection,
        ui.SpaceConnection,
        ui.labelTimeOutConnection,
        ui.TimeoutConnection,
        ui.SpaceProxyServer,
        ui.UsePassiveFtpMode,
        ui.UseProxyServer,
        ui.AutomaticallyDetectProxyServerSettings,
        ui.UseSpecifiedProxyServerSettings,
        ui.SpecifiedProxyWidget,
        ui.labelProxyAdress,
        ui.AddressProxyServer,
        ui.labelProxyPort,
        ui.PortProxyServer,
        ui.UseAuthenticationProxyServer,
        ui.ProxyAuthenticationWidget,
        ui.labelLoginProxyName,
        ui.UserNameProxyServer,
        ui.labelLoginProxyPassword,
        ui.PasswordProxyServer,
        ui.ByPassProxyServer,
        // Downloads.
        ui.groupNameDownload,
        ui.labelHeaderTextOptionDownloads,
        ui.SpacelMoveUpdatesToFolder,
        ui.MoveToCurrentFolder,
        ui.MoveToCustomFolder,
        ui.CustomDirectoriesWidget,
        ui.labelUpdatesFolder,
        ui.UpdatesFolder,
        ui.ButtonSelectUpdatesFolder,
        ui.labelTempFolder,
        ui.TempFolder,
        ui.ButtonSelectTempFolder,
        ui.ClearTempFolder,
        ui.SpacelSourceOfUpdates,
        ui.CustomUpdatesSourceWidget,
        ui.SourceTlabServer,
        ui.SourceCustom,
        ui.SourceCustomPath,
        ui.ButtonSelectSourceFolder,
        ui.SpacelAdvancedSettings,
        ui.DownloadPatches,
        ui.RetranslateDiffs,
        ui.labelDownloadLocalizations,
        ui.DownloadLocalizations,
        // Reports.
        ui.headerReports,
        ui.labelGroupDesc,
        ui.labelReports,
        ui.SaveReportsToFile,
        ui.labelReportFileName,
        ui.ReportFileName,
        ui.AppendToPreviousFile,
        ui.labelSizeLog,
        ui.DeleteIfSize,
        ui.SizeLogFileValue,
        ui.DeleteIfNumDay,
        ui.NumDayLifeLOgFileValue,
        ui.NoChangeLogFile,
        ui.SizeLogFileText,
        ui.clearReport,
    };
    // The key is the object name, so renaming one of these widgets in the form also changes the
    // key under which others look it up.
    for (QWidget* widget : byObjectName)
        registry.insert(widget->objectName(), widget);
    // The four keys that differ from their widget's name in the case of the first letter.
    registry.insert(QStringLiteral("unitText"), ui.UnitText);
    registry.insert(QStringLiteral("dataCreatedLogFileText"), ui.DataCreatedLogFileText);
    registry.insert(QStringLiteral("dataModifiedLogFileText"), ui.DataModifiedLogFileText);
    registry.insert(QStringLiteral("dataAccessedLogFileText"), ui.DataAccessedLogFileText);
}

void SettingsView::setReportFileCreatedText(QString text) {
    ui.DataCreatedLogFileText->setText(text);
    // setText() alone need not resize the widget, and a text longer than the one before could then
    // be cut off.
    ui.DataCreatedLogFileText->adjustSize();
}

void SettingsView::setReportFileModifiedText(QString text) {
    ui.DataModifiedLogFileText->setText(text);
    ui.DataModifiedLogFileText->adjustSize();
}

void SettingsView::setReportFileSizeText(QString text) {
    ui.SizeLogFileText->setText(text);
    ui.SizeLogFileText->adjustSize();
}

void SettingsView::setReportFileAccessedText(QString text) {
    ui.DataAccessedLogFileText->setText(text);
}

void SettingsView::setReportSizeText(QString text) {
    ui.SizeLogFileValue->setText(text);
}

// Returns the text as it stands, which may be empty: the default is filled in by verifyFields(),
// and then only while DeleteIfSize is checked.
QString SettingsView::reportSizeText() {
    return ui.SizeLogFileValue->text();
}

void SettingsView::setTrayIconSettingsEnabled(bool enabled) {
    ui.TrayIconConfigurationWidget->setEnabled(enabled);
}

void SettingsView::disableProxyAuthentication() {
    ui.ProxyAuthenticationWidget->setEnabled(false);
}

void SettingsView::languageChanged() {
    retranslate(m_localizationManager);
    // The dialog itself is not among the registered widgets, so its title is translated
    // separately.
    setWindowTitle(m_localizationManager->translate(QStringLiteral("SettingsWindowsTitle"), QString()));
}

// When setValue() changes the value, valueChanged() runs this slot again. The value is then one of
// the two bounds, neither branch is taken, and the recursion ends there.
void SettingsView::valuePortProxyServerChanged(int valuePortProxyServer) {
    QSpinBox* port = ui.PortProxyServer;
    if (valuePortProxyServer < port->minimum())
        port->setValue(port->minimum());
    else if (valuePortProxyServer > port->maximum())
        port->setValue(port->maximum());
}

void SettingsView::setNowCustomFolderView() {
    ui.ButtonSelectSourceFolder->setEnabled(false);
    ui.SourceCustomPath->setEnabled(false);
    ui.CustomDirectoriesWidget->setEnabled(false);
}

void SettingsView::applyButtonEnabled(bool isEnable) {
    ui.Apply->setEnabled(isEnable);
}

void SettingsView::setViewModal(bool value) {
    setModal(value);
}

int SettingsView::executeView() {
    return executeDialog(this);
}

void SettingsView::showView() {
    show();
}

void SettingsView::hideView() {
    hide();
}

void SettingsView::pushButtonSelectSourceFolderClick() {
    selectFolder(ui.SourceCustomPath);
}

void SettingsView::pushButtonSelectUpdatesFolderClick() {
    selectFolder(ui.UpdatesFolder);
}

void SettingsView::pushButtonSelectTempFolderClick() {
    selectFolder(ui.TempFolder);
}

void SettingsView::pushButtonSelectReportFileClick() {
    selectReportFile(ui.ReportFileName);
}

void SettingsView::setPageGeneral() {
    setCurrentPage(ui.PageGeneral);
}

void SettingsView::setPageConnections() {
    setCurrentPage(ui.PageConnections);
}

void SettingsView::setPageDownloads() {
    setCurrentPage(ui.PageDownloads);
}

void SettingsView::setPageReports() {
    setCurrentPage(ui.PageReports);
}

// Leaves exactly one of the four buttons disabled, provided that `current` is one of them. A
// disabled button takes no clicks, so the page shown cannot be chosen again until another one has
// been.
void SettingsView::setCurrentPage(QPushButton* current) {
    // The disabled state is the current page's look; the form's own connections switch the panels.
    for (QPushButton* button : {ui.PageGeneral, ui.PageConnections, ui.PageDownloads, ui.PageReports})
        button->setEnabled(button != current);
}

void SettingsView::clickedOkButton() {
    // The failing checks have already shown their messages, so there is nothing more to tell the
    // user here.
    if (!verifyFields())
        return;
    emit applySettings();
    // Mend: a consent changed and committed by OK is recorded now, as Apply records it; otherwise the
    // settings file would say one thing and the agreements record, which the statistics client
    // follows, another until some later Apply. An exception keeps the dialog open.
    recordOrvChange();
    accept();
}

void SettingsView::clickedApplyButton() {
    if (verifyFields()) {
        emit applySettings();
        ui.Apply->setEnabled(true); // the presenter's reaction to the click, connected later, decides
    }
    // Stands outside the check because the consent does not depend on the fields: an empty folder
    // path holds back applySettings() but not the consent.
    recordOrvChange();
}

// stateChanged() comes for changes made in code as well as for clicks, so a flag has to tell the
// view's own reversal apart. The flag covers one signal: it is cleared by the change it was set
// for, and the next change counts as a new one to record.
void SettingsView::orvStateChanged() {
    if (m_orvInverting)
        m_orvInverting = false;
    else
        m_orvChanged = true;
}

// Example: the user ticks the box and Apply records it, which clears m_orvChanged. If the
// registration fails, m_orvInverting is set and setChecked(false) runs orvStateChanged(), which
// clears m_orvInverting and leaves m_orvChanged alone. The box is empty again, and the next Apply
// finds no change to record.
void SettingsView::invertOrvCheckboxState() {
    const Qt::CheckState state = ui.AgreedWithOrv->checkState();
    if (state == Qt::PartiallyChecked)
        return; // left as it is (the box is not tristate); nothing to mark as the view's own change
    // Must be set before setChecked(), which emits stateChanged() before it returns.
    m_orvInverting = true;
    ui.AgreedWithOrv->setChecked(state == Qt::Unchecked);
}

// Runs through all the checks without stopping at the first failure: with MoveToCustomFolder
// checked and both of its folders empty, two messages are shown. A path is required only while the
// option that uses it is chosen.
bool SettingsView::verifyFields() {
    m_valid = true;
    if (ui.SourceCustomPath->text().isEmpty() && ui.SourceCustom->isChecked())
        showFieldMessage("FieldSourcePathEmpty");
    if (ui.UpdatesFolder->text().isEmpty() && ui.MoveToCustomFolder->isChecked())
        showFieldMessage("FieldUpdatesFolderEmpty");
    if (ui.TempFolder->text().isEmpty() && ui.MoveToCustomFolder->isChecked())
        showFieldMessage("FieldTempFolderEmpty");
    // An empty size is replaced, not refused: m_valid stays true, so this alone does not stop OK
    // or Apply.
    if (ui.SizeLogFileValue->text().isEmpty() && ui.DeleteIfSize->isChecked())
        ui.SizeLogFileValue->setText(QStringLiteral("64"));
    // Unlike the fields above, this one is checked whatever options are chosen; an empty text
    // passes.
    if (ui.DownloadLocalizations->text().contains(QLatin1Char(':'), Qt::CaseSensitive))
        showFieldMessage("FieldDownloadLocalizationsBadSymbol");
    return m_valid;
}

void SettingsView::showFieldMessage(const char* key) {
    showApplicationMessage(m_localizationManager,
                           QStringLiteral("<p align='center'>") +
                               m_localizationManager->translate(QString::fromLatin1(key), QString()) +
                               QStringLiteral("</p>"));
    // The one place where m_valid becomes false, so a check fails by showing its message. A new
    // check needs only to call this method.
    m_valid = false;
}

// Writes the time of the change, then the consent, and asks for the registration last, when both
// values are in the record. Without a pending change it returns before the record is opened, so
// pressing Apply repeatedly does not move the recorded time.
void SettingsView::recordOrvChange() {
    if (!m_orvChanged)
        return;
    AgreementsRecord agreements(m_container, sourceFile, accessAgreementsLine);
    // Each write passes its result to check() with its own line number and text, which tells the
    // two failures apart.
    AgreementsRecord::check(agreements->SetOrvFactChangeTime(AgreementsRecord::now()), sourceFile,
                            setChangeTimeLine, u"Can't set the orv fact change time");
    AgreementsRecord::check(agreements->SetOrv(ui.AgreedWithOrv->isChecked()), sourceFile, setAgreementsLine,
                            u"Can't set agreements");
    agreements.processor()->registerAgreementsInfo();
    // Cleared last: if an exception leaves the method earlier, the change stays pending and the
    // next OK or Apply tries again.
    m_orvChanged = false;
}

void SettingsView::selectFolder(QLineEdit* lineEdit) {
    // The chooser is not given the line edit's present path, so it does not start from that
    // folder, unlike selectReportFile(), which passes the present text as the starting point.
    QFileDialog dialog(nullptr);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setViewMode(QFileDialog::List);
    dialog.setWindowIcon(editionIcon());
    dialog.setWindowTitle(
        m_localizationManager->translate(QStringLiteral("SettingsWindowsTitleFindFolderDialog"), QString()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList entries = dialog.selectedFiles();
    if (entries.size() != 1)
        return;
    // Porting: the chosen folder is shown with the system's own separators ('/' here), as paths are
    // written on this system, where the Windows build shows backslashes.
    lineEdit->setText(QDir::toNativeSeparators(entries.first()));
}

void SettingsView::selectReportFile(QLineEdit* lineEdit) {
    const QString chosen = QFileDialog::getSaveFileName(
        this,
        m_localizationManager->translate(QStringLiteral("SettingsWindowsTitleFindFileDialog"), QString()),
        lineEdit->text(), tr("Text Files (*.txt)"));
    // A cancelled chooser returns an empty name, and the old path is then kept.
    if (!chosen.isEmpty())
        lineEdit->setText(chosen);
}
