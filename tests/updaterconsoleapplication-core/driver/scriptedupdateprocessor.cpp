/*
 * Plays a download from a script in environment variables and writes down what the console asked
 * for. The constructor may raise on demand; startLoading records the request and the settings in
 * force, resolves the services the steps need, and then raises, returns, or plays the steps on the
 * calling thread or on an engine thread. The steps become progress values, report lines and
 * finishing signals. The record file is shared with the agreements object, so its lines show the
 * order of events across both, and the destructor waits for the engine thread.
 */
#include "scriptedupdateprocessor.h"

#include "configuration/iupdatableconfigmanager.h"
#include "qplimbcontainer.h"
#include "reports/ireportsmanager.h"
#include "rtl/exceptions.h"
#include "settings/additionalsettings.h"
#include "settings/agreementsettings.h"
#include "settings/bindablebool.h"
#include "settings/connectionsettings.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/sensitiveconnectionsettings.h"

#include <QStringList>

#include <chrono>
#include <new>

namespace {

// An unset variable gives an empty string, so below it counts the same as one set to nothing and
// selects the default behaviour.
QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

QString boolText(const BindableBool* value) {
    return value->value() ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ScriptedUpdateProcessor::ScriptedUpdateProcessor(IUpdaterConfigurationModel* model,
                                                 QPlimbContainer* container)
    : m_model(model)
    , m_container(container)
    , m_record(environment("REPLIVO_FAKE_RECORD"))
    , m_agreements(environment("REPLIVO_FAKE_AGREEMENTS"), environment("REPLIVO_FAKE_AGREEMENTS_FAIL"),
                   &m_record)
    , m_locator(&m_agreements) {
    // Both failures are raised before "construct" is noted, so that line in the record proves that
    // the constructor got past them.
    const QString failure = environment("REPLIVO_FAKE_CTOR");
    if (failure == QLatin1String("system"))
        oru::ThrowSystemException("scriptedupdateprocessor", __LINE__, oru::codes::access_denied,
                                  u"Can't get ILocatorController");
    if (failure == QLatin1String("bad_alloc"))
        throw std::bad_alloc();
    // Only the variable's presence counts: even the value 0 makes the agreements record
    // unavailable.
    m_locator.available = !qEnvironmentVariableIsSet("REPLIVO_FAKE_NO_AGREEMENTS");
    m_record.note(QStringLiteral("construct"));
}

ScriptedUpdateProcessor::~ScriptedUpdateProcessor() {
    // The engine thread uses this object's members, and destroying a std::thread that is still
    // joinable ends the process. In the modes that start no thread there is nothing to join.
    if (m_engine.joinable())
        m_engine.join();
}

void ScriptedUpdateProcessor::shutdown() {
    // This neither stops nor awaits the engine thread, so steps may still be playing after the
    // note.
    m_record.note(QStringLiteral("shutdown"));
}

void ScriptedUpdateProcessor::recordRequest(const UpdateObjectMap& request) {
    m_record.note(QStringLiteral("startLoading"));
    // Empty fields keep their separators, so an entry with only type 2 and weight 1 is written as
    // "entry |||2|1".
    for (auto entry = request.cbegin(); entry != request.cend(); ++entry)
        m_record.note(QStringLiteral("entry %1|%2|%3|%4|%5")
                          .arg(entry.key(), entry->components, entry->filters)
                          .arg(entry->type)
                          .arg(entry->weight));
    m_record.note(QStringLiteral("TurnTrace=") + boolText(m_model->additionalSettings()->TurnTrace()));
    m_record.note(QStringLiteral("CreateCrashDumpFile=") +
                  boolText(m_model->additionalSettings()->CreateCrashDumpFile()));
    m_record.note(QStringLiteral("SaveReportsToFile=") +
                  boolText(m_model->reportSettings()->SaveReportsToFile()));
    const ConnectionSettings* connection = m_model->connectionSettings();
    m_record.note(QStringLiteral("UseProxyServer=") + boolText(connection->UseProxyServer()));
    m_record.note(QStringLiteral("UseAuthenticationProxyServer=") +
                  boolText(connection->UseAuthenticationProxyServer()));
    m_record.note(QStringLiteral("UseSpecifiedProxyServerSettings=") +
                  boolText(connection->UseSpecifiedProxyServerSettings()));
    m_record.note(QStringLiteral("UserNameProxyServer=") +
                  m_model->sensitiveConnectionSettings()->UserNameProxyServer()->value());
    m_record.note(QStringLiteral("PasswordProxyServer=") +
                  m_model->sensitiveConnectionSettings()->PasswordProxyServer()->value());
    m_record.note(QStringLiteral("AgreedWithOrv=") + boolText(m_model->agreementSettings()->AgreedWithOrv()));
}

void ScriptedUpdateProcessor::startLoading(UpdateObjectMap loadingStructures) {
    // Recording comes first, so the request is on file even when the mode makes this call raise or
    // return early.
    recordRequest(loadingStructures);
    // Resolved here, on the container's thread; the engine thread only uses them.
    m_reportsManager = m_container->resolve<IReportsManager>(QStringLiteral("*"));
    m_configManager = m_container->resolve<IUpdatableConfigManager>(QStringLiteral("*"));
    const QString mode = environment("REPLIVO_FAKE_MODE");
    if (mode == QLatin1String("throw"))
        oru::ThrowSystemException("scriptedupdateprocessor", __LINE__, oru::codes::access_denied,
                                  u"Task start failed");
    if (mode == QLatin1String("nostart"))
        return;
    if (mode == QLatin1String("inline")) {
        // The steps run to their end on the caller's thread, so a sleep step blocks the caller
        // too.
        play();
        emit updateStarted();
        return;
    }
    // The signal is emitted before the thread exists, so no step can overtake it.
    emit updateStarted();
    // Assigning to a thread that is still joinable ends the process, so in this mode startLoading
    // may be called once per processor.
    m_engine = std::thread([this] { play(); });
}

void ScriptedUpdateProcessor::play() {
    // Empty steps are dropped, so a trailing ";" does no harm; an unset script has no steps and
    // therefore emits no finishing signal.
    const QStringList steps = environment("REPLIVO_FAKE_RUN").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& step : steps) {
        // Only the first equals sign splits the step, so "report=a=b" has the value "a=b". Without
        // one the index is -1, and both verb and value become the whole step.
        const int equals = step.indexOf(QLatin1Char('='));
        const QString verb = step.left(equals);
        const QString value = step.mid(equals + 1);
        // An unknown verb matches no branch and is passed over silently.
        if (verb == QLatin1String("file")) {
            fileName.setValue(value);
        } else if (verb == QLatin1String("percent")) {
            percent.setValue(value.toInt());
        } else if (verb == QLatin1String("speed")) {
            speed.setValue(value.toInt());
        } else if (verb == QLatin1String("result")) {
            emitUpdateFinished(value.toInt());
        } else if (verb == QLatin1String("finish")) {
            // The error goes out before the plain finish, so a receiver already has the key when
            // the run is reported as finished.
            emit updateFinishedWithError(value);
            emit updateFinished();
        } else if (verb == QLatin1String("report")) {
            m_reportsManager->appendReportFile(value);
        } else if (verb == QLatin1String("newversion")) {
            // In the thread mode this is emitted from the engine thread, so an automatic
            // connection to an object of another thread delivers it through that thread's event
            // loop.
            emit m_configManager->newVersionLoaded(value.toUInt());
        } else if (verb == QLatin1String("sleep")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(value.toInt()));
        }
    }
}
