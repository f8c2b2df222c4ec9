/*
 * Puts the doubles' calls into one shared log, so that a test can check their order across
 * objects. The doubles built on Current also publish themselves through a static pointer, set on
 * construction and cleared on destruction, which lets a test reach an object that other code has
 * built. The presenters of the two agreement dialogs go further and change the facts of the
 * current FakeAgreements, so a later query sees the outcome of the run. Statics such as the
 * locator, the settings path and the product name carry a test's input into objects it doesn't
 * construct itself.
 */
#include "presenterfakes.h"

#include <QCheckBox>
#include <QLabel>

namespace {

void record(const QString& call) {
    callLog().append(call);
}

// Answers a getter in the record's style. A null pointer is refused first, then a failing result
// is handed back with the output left untouched. Otherwise the value is written and 0 returned,
// even if the given result was another success code.
template <class T>
oru::ResultCode answer(T* out, T value, oru::ResultCode result = 0) {
    if (!out)
        return oru::codes::invalid_argument;
    if (oru::Failed(result))
        return result;
    *out = value;
    return 0;
}

} // namespace

// The list lives as long as the process, so entries of an earlier test remain until they are
// cleared through the returned reference.
QStringList& callLog() {
    static QStringList log;
    return log;
}

// Returns a copy in log order. The match is case-sensitive and at the start of the entry:
// "Agreements.Get" finds "Agreements.GetEula", while an empty prefix finds the whole log.
QStringList callsOf(const QString& prefix) {
    QStringList found;
    for (const QString& call : callLog()) {
        if (call.startsWith(prefix))
            found.append(call);
    }
    return found;
}

// From here on current points to this object. The pointer suits one living double of a kind, as a
// newer one takes it over and deleting either clears it.
FakeShedulerPresenter::FakeShedulerPresenter() {
    current = this;
    record("Sheduler.constructed");
}
FakeShedulerPresenter::~FakeShedulerPresenter() {
    current = nullptr;
    record("Sheduler.deleted");
}
void FakeShedulerPresenter::run() {
    record("Sheduler.run");
}

FakeApplicationsPresenter::FakeApplicationsPresenter() {
    current = this;
    record("Applications.constructed");
}
FakeApplicationsPresenter::~FakeApplicationsPresenter() {
    current = nullptr;
    record("Applications.deleted");
}
void FakeApplicationsPresenter::run() {
    record("Applications.run");
}
void FakeApplicationsPresenter::updateStartButtonEnabled() {
    record("Applications.updateStartButtonEnabled");
}
void FakeApplicationsPresenter::languageChanged() {
    record("Applications.languageChanged");
}
void FakeApplicationsPresenter::reloadAll() {
    record("Applications.reloadAll");
}

FakeSettingsPresenter::FakeSettingsPresenter() {
    current = this;
    record("Settings.constructed");
}
FakeSettingsPresenter::~FakeSettingsPresenter() {
    current = nullptr;
    record("Settings.deleted");
}
void FakeSettingsPresenter::run() {
    record("Settings.run");
}
// The log notes that settings were bound, but not which object.
void FakeSettingsPresenter::bindSettings(QObject*) {
    record("Settings.bindSettings");
}
void FakeSettingsPresenter::languageChanged() {
    record("Settings.languageChanged");
}
// The languages themselves aren't kept, only the fact of the call.
void FakeSettingsPresenter::setLanguagesList(QList<QString>) {
    record("Settings.setLanguagesList");
}
void FakeSettingsPresenter::clearReport() {
    record("Settings.clearReport");
}
void FakeSettingsPresenter::setDefaultSettings() {
    record("Settings.setDefaultSettings");
}

FakeReportPresenter::FakeReportPresenter() {
    current = this;
    record("Report.constructed");
}
FakeReportPresenter::~FakeReportPresenter() {
    current = nullptr;
    record("Report.deleted");
}
void FakeReportPresenter::run() {
    record("Report.run");
}
void FakeReportPresenter::close() {
    record("Report.close");
}
void FakeReportPresenter::restore() {
    record("Report.restore");
}
void FakeReportPresenter::minimize() {
    record("Report.minimize");
}
void FakeReportPresenter::setViewModeExternal() {
    record("Report.setViewModeExternal");
}
void FakeReportPresenter::setViewModeInternal() {
    record("Report.setViewModeInternal");
}
void FakeReportPresenter::clearLogWindow() {
    record("Report.clearLogWindow");
}

FakeAboutPresenter::FakeAboutPresenter() {
    current = this;
    record("About.constructed");
}
FakeAboutPresenter::~FakeAboutPresenter() {
    current = nullptr;
    record("About.deleted");
}
void FakeAboutPresenter::run() {
    record("About.run");
}

FakeEulaPresenter::FakeEulaPresenter() {
    current = this;
    record("Eula.constructed");
}
FakeEulaPresenter::~FakeEulaPresenter() {
    current = nullptr;
    record("Eula.deleted");
}
// Returns at once, as if the user had accepted. The facts are written straight to the fields, so
// GetEula and GetPrivacyPolicy answer true afterwards unless their results are set to fail.
// Without a current record the run is just logged.
void FakeEulaPresenter::run() {
    record("Eula.run");
    if (FakeAgreements::current) {
        FakeAgreements::current->eula = true;
        FakeAgreements::current->privacyPolicy = true;
    }
}

FakeOrvPresenter::FakeOrvPresenter() {
    current = this;
    record("Orv.constructed");
}
FakeOrvPresenter::~FakeOrvPresenter() {
    current = nullptr;
    record("Orv.deleted");
}
// Marks the decision as made without saying which it was: GetOrv answers false in any case.
void FakeOrvPresenter::run() {
    record("Orv.run");
    if (FakeAgreements::current)
        FakeAgreements::current->orvWasSet = true;
}

// Unlike the pointers from Current, this one isn't kept by a constructor or destructor. Whoever
// sets it must reset it before the record goes away, as the presenters above write through it.
FakeAgreements* FakeAgreements::current = nullptr;

// The setters of the record change the fact without a log entry, so its entries in the log are
// queries.
oru::ResultCode FakeAgreements::SetEula(bool accepted) {
    eula = accepted;
    return 0;
}
// Logged before the answer is worked out, so a query that is set to fail shows up as well.
oru::ResultCode FakeAgreements::GetEula(bool* accepted) {
    record("Agreements.GetEula");
    return answer(accepted, eula, eulaResult);
}
// The type is spelled out because the pointer and the literal 0 would otherwise deduce two
// different types for T. The time is 0 whatever was set before, since the matching setter drops
// its value.
oru::ResultCode FakeAgreements::GetEulaAcceptanceTime(std::uint64_t* time) {
    return answer<std::uint64_t>(time, 0);
}
oru::ResultCode FakeAgreements::SetPrivacyPolicy(bool accepted) {
    privacyPolicy = accepted;
    return 0;
}
oru::ResultCode FakeAgreements::GetPrivacyPolicy(bool* accepted) {
    record("Agreements.GetPrivacyPolicy");
    return answer(accepted, privacyPolicy, privacyPolicyResult);
}
oru::ResultCode FakeAgreements::SetOrvWasSet(bool set) {
    orvWasSet = set;
    return 0;
}
oru::ResultCode FakeAgreements::GetOrvWasSet(bool* set) {
    record("Agreements.GetOrvWasSet");
    return answer(set, orvWasSet, orvWasSetResult);
}
oru::ResultCode FakeAgreements::GetOrvFactChangeTime(std::uint64_t* time) {
    return answer<std::uint64_t>(time, 0);
}
oru::ResultCode FakeAgreements::GetOrv(bool* agreed) {
    return answer(agreed, false);
}
oru::ResultCode FakeAgreements::GetAgreementManagerTaskStopTime(std::uint64_t* time) {
    return answer<std::uint64_t>(time, 0);
}

// Static, so it can be set before a processor exists, and it outlasts each one. It's a plain
// pointer that the processor never releases.
oru::IServiceLocator* FakeUpdateProcessor::locator = nullptr;

FakeUpdateProcessor::FakeUpdateProcessor() {
    current = this;
}
FakeUpdateProcessor::~FakeUpdateProcessor() {
    current = nullptr;
}
// Besides the log entry, the structures of each run are kept in order, so a test can check what
// was to be loaded.
void FakeUpdateProcessor::startLoading(UpdateObjectMap loadingStructures) {
    record("Processor.startLoading");
    startedRuns.append(loadingStructures);
}
void FakeUpdateProcessor::stop() {
    record("Processor.stop");
}
// Counted instead of logged, and counted before the signal, so a directly connected slot already
// sees the new number.
void FakeUpdateProcessor::emitShedulerChanged() {
    ++shedulerChanges;
    emit shedulerChanged();
}
// The date is part of the entry: 7 gives "Processor.setTrpcLastUpdateDate 7". A search for the
// name alone still finds it by prefix.
void FakeUpdateProcessor::setTrpcLastUpdateDate(uint date) {
    record("Processor.setTrpcLastUpdateDate " + QString::number(date));
    trpcLastUpdateDate = date;
}
void FakeUpdateProcessor::registerAgreementsInfo() {
    record("Processor.registerAgreementsInfo");
}

// The reports manager keeps the last value of each setting and writes nothing to the call log.
void RecordingReportsManager::setJournalEnabled(bool enabled) {
    journalEnabled = enabled;
}
void RecordingReportsManager::setReportFileName(QString name) {
    reportFile = name;
}
void RecordingReportsManager::setTraceFileName(QString name) {
    traceFile = name;
}
// Journal lines add up in order, while the settings above are overwritten.
void RecordingReportsManager::appendJournal(QString journalString) {
    journal.append(journalString);
}

// Static, so that it also applies to an instance the container builds with the default
// constructor.
QString TestConfigurationFileManager::path;

RecordingTrayIconView::RecordingTrayIconView(ILocalizationManager* localizationManager)
    : TrayIconView(localizationManager) {
    current = this;
}
RecordingTrayIconView::~RecordingTrayIconView() {
    current = nullptr;
}
// The base class isn't called, so no balloon appears on the desktop during a test.
void RecordingTrayIconView::showBalloon(const QString& title, const QString& message,
                                        QSystemTrayIcon::MessageIcon icon, int milliseconds) {
    balloons.append({title, message, icon, milliseconds});
}

// Read once, in the constructor below, so it has to be set before the window is built.
QString BindingUpdaterView::productName;

// The base constructor comes first, since the check boxes need ui.centralwidget as their parent,
// which then also deletes them. Each box has the same text as object name and as registration key.
BindingUpdaterView::BindingUpdaterView(ILocalizationManager* localizationManager)
    : UpdaterView(localizationManager) {
    auto* trace = new QCheckBox(QStringLiteral("trace"), ui.centralwidget);
    trace->setObjectName(QStringLiteral("TurnTrace"));
    registerWidget(trace, QStringLiteral("TurnTrace"));
    auto* product = new QCheckBox(QStringLiteral("product"), ui.centralwidget);
    product->setObjectName(productName);
    registerWidget(product, productName);
}
