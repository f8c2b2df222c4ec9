// Test doubles of the main presenter's neighbours that do not exist yet or that a test must drive: the
// seven dialog presenters (they record their calls and emit the signals the main presenter listens to),
// the update processor (records, emits on demand, hands out the test's locator), an agreements record,
// the reports manager, a settings-file manager with the test's own settings file, the
// updatable-configuration manager and a tray icon that records its balloons.
//
// Every call is appended to one log ("Name.operation"), in the order the calls came.
#pragma once

#include "../application-core/fakereportsmanager.h"
#include "../application-core/fakeupdateprocessor.h"
#include "presenter/iaboutpresenter.h"
#include "presenter/iapplicationspresenter.h"
#include "presenter/ieulapresenter.h"
#include "presenter/iorvpresenter.h"
#include "presenter/ireportpresenter.h"
#include "presenter/isettingspresenter.h"
#include "presenter/ishedulerpresenter.h"
#include "view/trayiconview.h"
#include "view/updaterview.h"

#include "configuration/iupdatableconfigmanager.h"
#include "ireplivo_agreements.h"
#include "rtl/object_impl.h"
#include "settings/configurationfilemanager.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

/// The calls of the doubles, in order.
QStringList& callLog();
/// The entries of the log that start with the prefix.
QStringList callsOf(const QString& prefix);

template <class Self>
class Current {
public:
    static Self* current; ///< the double built last (null once it is deleted)
};
template <class Self>
Self* Current<Self>::current = nullptr;

class FakeShedulerPresenter : public IShedulerPresenter, public Current<FakeShedulerPresenter> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeShedulerPresenter();
    ~FakeShedulerPresenter() override;
    void run() override;
signals:
    void shedulerSettingsChanged();
};

/// A scheduler presenter without the signal the main presenter connects to.
class SilentShedulerPresenter : public IShedulerPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE SilentShedulerPresenter() = default;
    void run() override {}
};

class FakeApplicationsPresenter : public IApplicationsPresenter, public Current<FakeApplicationsPresenter> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeApplicationsPresenter();
    ~FakeApplicationsPresenter() override;
    void run() override;
    void updateStartButtonEnabled() override;
    void languageChanged() override;
    void reloadAll() override;
signals:
    void changedComponentsList();
};

class FakeSettingsPresenter : public ISettingsPresenter, public Current<FakeSettingsPresenter> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeSettingsPresenter();
    ~FakeSettingsPresenter() override;
    void run() override;
    void bindSettings(QObject* settings) override;
    void languageChanged() override;
    void setLanguagesList(QList<QString> languages) override;
    void clearReport() override;
    void setDefaultSettings() override;
signals:
    void settingsChanged();
    void reportCleared();
};

class FakeReportPresenter : public IReportPresenter, public Current<FakeReportPresenter> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeReportPresenter();
    ~FakeReportPresenter() override;
    void run() override;
    void close() override;
    void restore() override;
    void minimize() override;
    void setViewModeExternal() override;
    void setViewModeInternal() override;
public slots:
    void clearLogWindow();
};

class FakeAboutPresenter : public IAboutPresenter, public Current<FakeAboutPresenter> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeAboutPresenter();
    ~FakeAboutPresenter() override;
    void run() override;
};

class FakeAgreements;

/// Records the run; accepting (the default) records both EULA facts.
class FakeEulaPresenter : public IEulaPresenter, public Current<FakeEulaPresenter> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeEulaPresenter();
    ~FakeEulaPresenter() override;
    void run() override;
};

/// Records the run and the decision.
class FakeOrvPresenter : public IOrvPresenter, public Current<FakeOrvPresenter> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeOrvPresenter();
    ~FakeOrvPresenter() override;
    void run() override;
};

/// The agreements record with facts and results a test sets.
class FakeAgreements : public IReplivoAgreements {
public:
    using interfaces = oru::interface_list<IReplivoAgreements>;

    oru::ResultCode SetEula(bool accepted) override;
    oru::ResultCode GetEula(bool* accepted) override;
    oru::ResultCode SetEulaAcceptanceTime(const std::uint64_t&) override { return 0; }
    oru::ResultCode GetEulaAcceptanceTime(std::uint64_t* time) override;
    oru::ResultCode SetPrivacyPolicy(bool accepted) override;
    oru::ResultCode GetPrivacyPolicy(bool* accepted) override;
    oru::ResultCode SetOrvWasSet(bool set) override;
    oru::ResultCode GetOrvWasSet(bool* set) override;
    oru::ResultCode SetOrvFactChangeTime(const std::uint64_t&) override { return 0; }
    oru::ResultCode GetOrvFactChangeTime(std::uint64_t* time) override;
    oru::ResultCode SetOrv(bool) override { return 0; }
    oru::ResultCode GetOrv(bool* agreed) override;
    oru::ResultCode SetAgreementManagerTaskStopTime(const std::uint64_t&) override { return 0; }
    oru::ResultCode GetAgreementManagerTaskStopTime(std::uint64_t* time) override;

    bool eula = true;
    bool privacyPolicy = true;
    bool orvWasSet = true;
    oru::ResultCode eulaResult = 0;
    oru::ResultCode privacyPolicyResult = 0;
    oru::ResultCode orvWasSetResult = 0;

    static FakeAgreements* current;
};

/// The update processor: records its calls, hands out the test's locator (settable) and emits its
/// signals when a test calls them.
class FakeUpdateProcessor : public StubUpdateProcessor, public Current<FakeUpdateProcessor> {
    Q_OBJECT
public:
    Q_INVOKABLE FakeUpdateProcessor();
    ~FakeUpdateProcessor() override;
    void startLoading(UpdateObjectMap loadingStructures) override;
    void stop() override;
    void emitShedulerChanged() override;
    void setTrpcLastUpdateDate(uint date) override;
    uint getTrpcLastUpdateDate() override { return trpcLastUpdateDate; }
    void registerAgreementsInfo() override;
    oru::IServiceLocator* GetServiceLocator() override { return locator; }

    /// A run as the real processor reports it: started, then (finish) the result key and the end.
    void emitStarted() { emit updateStarted(); }
    void emitFinished(const QString& key) {
        emit updateFinishedWithError(key);
        emit updateFinished();
    }

    QList<UpdateObjectMap> startedRuns;
    uint trpcLastUpdateDate = 0;
    int shedulerChanges = 0;

    static oru::IServiceLocator* locator; ///< what GetServiceLocator answers
};

/// The reports manager's settings, recorded.
class RecordingReportsManager : public StubReportsManager {
    Q_OBJECT
public:
    void setJournalEnabled(bool enabled) override;
    void setReportFileName(QString name) override;
    void setTraceFileName(QString name) override;
    void appendJournal(QString journalString) override;

    bool journalEnabled = false;
    QString reportFile;
    QString traceFile;
    QStringList journal;
};

/// The real settings-file manager over the test's settings file.
class TestConfigurationFileManager : public ConfigurationFileManager {
    Q_OBJECT
public:
    Q_INVOKABLE TestConfigurationFileManager() = default;
    QString settingsFilePath() override { return path; }

    static QString path;
};

/// The updatable-configuration manager's signals on demand.
class FakeUpdatableConfigManager : public IUpdatableConfigManager {
    Q_OBJECT
public:
    bool check(QString, QString) override { return false; }
    bool apply(QString, QString) override { return false; }
    bool reset() override { return false; }

    void emitNewVersion(uint date) {
        emit newVersionLoaded(date);
        emit configVersionChanged();
    }
    int newVersionReceivers() const { return receivers(SIGNAL(newVersionLoaded(uint))); }
};

/// The real tray icon view with its balloons recorded instead of shown.
class RecordingTrayIconView : public TrayIconView, public Current<RecordingTrayIconView> {
    Q_OBJECT
public:
    struct Balloon {
        QString title;
        QString message;
        QSystemTrayIcon::MessageIcon icon;
        int milliseconds;
    };

    Q_INVOKABLE explicit RecordingTrayIconView(ILocalizationManager* localizationManager);
    ~RecordingTrayIconView() override;

    bool isAnimated() const { return animated; }
    int frame() const { return frameIndex; }
    QIcon icon() const { return trayIcon.icon(); }
    bool iconVisible() const { return trayIcon.isVisible(); }
    QIcon frameIcon(int i) const { return frames.at(i); }
    QIcon idleIcon() const { return staticIcon; }
    QMenu& contextMenu() { return menu; }
    void tick() { animateTrayIcon(); }
    void activate(QSystemTrayIcon::ActivationReason reason) { trayIconActivated(reason); }

    QList<Balloon> balloons;

protected:
    void showBalloon(const QString& title, const QString& message, QSystemTrayIcon::MessageIcon icon,
                     int milliseconds) override;
};

/// A main window that registers two more widgets under settings property names: check boxes under
/// "TurnTrace" and under the product name given to it.
class BindingUpdaterView : public UpdaterView {
    Q_OBJECT
public:
    Q_INVOKABLE explicit BindingUpdaterView(ILocalizationManager* localizationManager);

    static QString productName;
};
