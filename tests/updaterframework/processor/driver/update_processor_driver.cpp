// The update processor's test program. A test puts a link (or copy) of it into a temporary program
// folder with the modules and data files, and runs it there: the processor's start folder is this
// program's folder. It builds the composition the editions build (settings model, reports manager,
// localization, catalogue switch, agreements processor, the processor as the container's singleton),
// drives the processor as the options say, and prints what happened, one line each, on its standard
// output:
//   constructed | failed: <exception text>          the resolve of IUpdateProcessor
//   tracer <code>                                   a new trace record's answer (--query-tracer)
//   percent <n>                                     the processor's percent, as it arrives (--print-percent)
//   signal <name> [<argument>]                      processor and catalogue signals, in arrival order,
//                                                   and the thread LastUpdate was written on
//   startLoading threw: <text> | run timed out
//   shutdown <milliseconds>
//
// Options (--name=value):
//   --trace=off          TurnTrace off (on by default)
//   --no-agreements-processor   leave licensing_init::IAgreementsProcessor unregistered
//   --source=<folder>    the custom update source; --dest=<folder> the destination folder
//   --entry=<index>|<components>|<filters>|<type>|<weight>   a download entry (repeatable)
//   --runs=<n>           runs one after the other, each waited for (0: construction only)
//   --second-start       a second startLoading right after the first of each run
//   --stop-twice         stop() twice as soon as a run has started
//   --stop-after=<ms>    with --stop-twice: that long after the start
//   --print-catalogue    prints "catalogue <page names>" of the catalogue in use after the runs
//   --print-percent      prints each value of the processor's percent as it arrives
//   --stop-without-run   stop() before any run, waited for (its pool work done, its deliveries in)
// After each run the report is copied to "report-<n>.txt" (n from 1).
//   --wait=<ms>          how long a run is waited for (30000)
//   --query-tracer       asks the locator's tracer for a new record after construction
#include "agreements_processor.h"
#include "updateprocessor.h"

#include "common/localizationmanagerparameters.h"
#include "configuration/updatableconfigmanager.h"
#include "configuration/updaterconfigurationfile.h"
#include "localization/localizationmanager.h"
#include "reports/filelogger.h"
#include "reports/reportsmanager.h"
#include "reports/rotatorfileloger.h"
#include "settings/additionalsettings.h"
#include "settings/directoriessettings.h"
#include "settings/reportsettings.h"
#include "settings/shedulersettings.h"
#include "settings/updaterconfigurationmodel.h"
#include "settings/updatessourcesettings.h"

#include "qplimbcontainer.h"

#include "rtl/exceptions.h"
#include "rtl/service_locator.h"
#include "rtl/tracer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

void print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString exceptionText() {
    try {
        throw;
    } catch (const oru::Exception& e) {
        oru::wstring_t text;
        e.Describe(text);
        return QString::fromUtf16(text.data(), static_cast<int>(text.size()));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

struct Options {
    bool trace = true;
    bool agreementsProcessor = true;
    QString source;
    QString destination;
    UpdateObjectMap request;
    int runs = 0;
    bool secondStart = false;
    bool stopTwice = false;
    int stopAfterMs = 0;
    bool printCatalogue = false;
    bool printPercent = false;
    bool stopWithoutRun = false;
    int waitMs = 30000;
    bool queryTracer = false;
};

Options parse(const QStringList& arguments) {
    Options options;
    for (const QString& argument : arguments.mid(1)) {
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        const QString value = argument.section(QLatin1Char('='), 1);
        if (name == QLatin1String("--trace"))
            options.trace = value != QLatin1String("off");
        else if (name == QLatin1String("--no-agreements-processor"))
            options.agreementsProcessor = false;
        else if (name == QLatin1String("--source"))
            options.source = value;
        else if (name == QLatin1String("--dest"))
            options.destination = value;
        else if (name == QLatin1String("--entry")) {
            const QStringList fields = value.split(QLatin1Char('|'));
            UpdateObject entry;
            entry.components = fields.value(1);
            entry.filters = fields.value(2);
            entry.type = fields.value(3).toInt();
            entry.weight = fields.value(4).toInt();
            options.request.insert(fields.value(0), entry);
        } else if (name == QLatin1String("--runs"))
            options.runs = value.toInt();
        else if (name == QLatin1String("--second-start"))
            options.secondStart = true;
        else if (name == QLatin1String("--stop-twice"))
            options.stopTwice = true;
        else if (name == QLatin1String("--stop-after"))
            options.stopAfterMs = value.toInt();
        else if (name == QLatin1String("--print-catalogue"))
            options.printCatalogue = true;
        else if (name == QLatin1String("--print-percent"))
            options.printPercent = true;
        else if (name == QLatin1String("--stop-without-run"))
            options.stopWithoutRun = true;
        else if (name == QLatin1String("--wait"))
            options.waitMs = value.toInt();
        else if (name == QLatin1String("--query-tracer"))
            options.queryTracer = true;
    }
    return options;
}

// Prints the signals of the processor and of the catalogue switch as they arrive on this thread.
class Recorder : public QObject {
    Q_OBJECT
public:
    bool started = false;

public slots:
    void onUpdateStarted() {
        started = true;
        print(QStringLiteral("signal updateStarted"));
    }
    void onUpdateFinished() { print(QStringLiteral("signal updateFinished")); }
    void onUpdateFinishedResult(int result) {
        print(QStringLiteral("signal updateFinished(int) ") + QString::number(result));
    }
    void onUpdateFinishedWithError(QString key) {
        print(QStringLiteral("signal updateFinishedWithError ") + key);
    }
    void onRegisterAgreementsInfoFailed() { print(QStringLiteral("signal registerAgreementsInfoFailed")); }
    void onConfigVersionChanged() { print(QStringLiteral("signal configVersionChanged")); }
    void onPercent(int percent) { print(QStringLiteral("percent ") + QString::number(percent)); }
    // Connected directly: tells on which thread the schedule's LastUpdate was written.
    void onLastUpdateChanged() {
        print(QStringLiteral("signal LastUpdate written on ") +
              (QThread::currentThread() == thread() ? QStringLiteral("the application thread")
                                                    : QStringLiteral("another thread")));
    }
};

void connectRecorder(QObject* processor, QObject* configManager, QObject* lastUpdate, Recorder* recorder) {
    QObject::connect(lastUpdate, SIGNAL(valueChanged(QDateTime)), recorder, SLOT(onLastUpdateChanged()),
                     Qt::DirectConnection);
    QObject::connect(processor, SIGNAL(updateStarted()), recorder, SLOT(onUpdateStarted()));
    QObject::connect(processor, SIGNAL(updateFinished()), recorder, SLOT(onUpdateFinished()));
    QObject::connect(processor, SIGNAL(updateFinished(int)), recorder, SLOT(onUpdateFinishedResult(int)));
    QObject::connect(processor, SIGNAL(updateFinishedWithError(QString)), recorder,
                     SLOT(onUpdateFinishedWithError(QString)));
    QObject::connect(processor, SIGNAL(registerAgreementsInfoFailed()), recorder,
                     SLOT(onRegisterAgreementsInfoFailed()));
    QObject::connect(configManager, SIGNAL(configVersionChanged()), recorder, SLOT(onConfigVersionChanged()));
}

void configure(UpdaterConfigurationModel& model, const Options& options, const QString& folder) {
    model.additionalSettings()->TurnTrace()->setValue(options.trace);
    model.reportSettings()->AppendToPreviousFile()->setValue(false);
    model.reportSettings()->SaveReportsToFile()->setValue(true);
    model.updatesSourceSettings()->SourceCustom()->setValue(!options.source.isEmpty());
    model.updatesSourceSettings()->SourceCustomPath()->setValue(options.source);
    model.updatesSourceSettings()->SourceTlabServer()->setValue(false);
    model.directoriesSettings()->MoveToCustomFolder()->setValue(true);
    model.directoriesSettings()->UpdatesFolder()->setValue(
        options.destination.isEmpty() ? folder + QStringLiteral("/Updates") : options.destination);
    model.directoriesSettings()->TempFolder()->setValue(folder + QStringLiteral("/Temp"));
}

void queryTracer(IUpdateProcessor* processor) {
    oru::objptr_t<oru::ITracer> tracer;
    oru::GetInterface(processor->GetServiceLocator(), 0, tracer);
    char* record = nullptr;
    const oru::ResultCode rc = tracer ? tracer->CreateTraceRecord(oru::trace::level_error, &record, 16)
                                      : oru::codes::interface_not_supported;
    if (record)
        tracer->CommitTraceRecord(record, 0);
    print(QStringLiteral("tracer 0x") + QString::number(static_cast<std::uint32_t>(rc), 16));
}

// One run: startLoading (twice with --second-start), stops as asked, waits for its end when it started.
void run(IUpdateProcessor* processor, Recorder& recorder, const Options& options) {
    QSignalSpy finished(processor, SIGNAL(updateFinished()));
    recorder.started = false;
    try {
        processor->startLoading(options.request);
        if (options.secondStart)
            processor->startLoading(options.request);
    } catch (...) {
        print(QStringLiteral("startLoading threw: ") + exceptionText());
    }
    if (options.stopTwice && recorder.started) {
        if (options.stopAfterMs > 0)
            QTest::qWait(options.stopAfterMs);
        processor->stop();
        processor->stop();
    }
    if (recorder.started && finished.isEmpty() && !finished.wait(options.waitMs))
        print(QStringLiteral("run timed out"));
    // Deliveries already queued (the result of the run, the catalogue switch, a zero-time timer) arrive
    // before the next step.
    QTest::qWait(20);
}

void printCatalogue(IUpdaterConfigurationFile* catalogue) {
    QStringList names;
    for (const auto& page : catalogue->pages())
        names << page.name;
    print(QStringLiteral("catalogue ") + names.join(QLatin1Char(',')));
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    QCoreApplication application(argc, argv);
    const Options options = parse(application.arguments());
    const QString folder = QCoreApplication::applicationDirPath();

    FileLogger traceLog;
    RotatorFileLoger reportLog;
    int exitCode = 0;
    {
        QPlimbContainer container;
        container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, QString());
        auto* model = new UpdaterConfigurationModel();
        container.registerInstance<IUpdaterConfigurationModel, UpdaterConfigurationModel>(model, QString());
        auto* reports = new ReportsManager(model->reportSettings(), &traceLog, &reportLog);
        container.registerInstance<IReportsManager, ReportsManager>(reports, QString());
        reports->setTraceFileName(folder + QStringLiteral("/trace.log"));
        reports->setReportFileName(folder + QStringLiteral("/report.txt"));
        reports->setJournalEnabled(true);
        configure(*model, options, folder);

        auto* localization = new LocalizationManager(LocalizationManagerParameters{
            folder + QStringLiteral("/locale_ui.ini"), folder + QStringLiteral("/locale_products.ini"),
            folder + QStringLiteral("/Bases/locale_products.ini")});
        container.registerInstance<ILocalizationManager, LocalizationManager>(localization, QString());
        auto* catalogue = new UpdaterConfigurationFile(folder + QStringLiteral("/updater.xml"));
        container.registerInstance<IUpdaterConfigurationFile, UpdaterConfigurationFile>(catalogue, QString());
        auto* configManager = new UpdatableConfigManager(catalogue, localization);
        container.registerInstance<IUpdatableConfigManager, UpdatableConfigManager>(configManager, QString());
        if (options.agreementsProcessor)
            container
                .registerInstance<licensing_init::IAgreementsProcessor, licensing_init::AgreementsProcessor>(
                    new licensing_init::AgreementsProcessor(), QString());
        container.registerType<IUpdateProcessor, UpdateProcessor>(Lifestyle(LifestyleSingleton));

        IUpdateProcessor* processor = nullptr;
        try {
            processor = container.resolve<IUpdateProcessor>(QStringLiteral("*"));
            print(QStringLiteral("constructed"));
        } catch (...) {
            print(QStringLiteral("failed: ") + exceptionText());
            exitCode = 1;
        }
        if (processor) {
            Recorder recorder;
            connectRecorder(processor, configManager, model->shedulerSettings()->LastUpdate(), &recorder);
            if (options.queryTracer)
                queryTracer(processor);
            if (options.printPercent)
                QObject::connect(processor->percentValue(), SIGNAL(valueChanged(int)), &recorder,
                                 SLOT(onPercent(int)));
            if (options.stopWithoutRun) {
                processor->stop();
                QThreadPool::globalInstance()->waitForDone(30000);
                QTest::qWait(50); // what it emitted arrives
            }
            for (int i = 1; i <= options.runs; ++i) {
                run(processor, recorder, options);
                QFile::remove(folder + QStringLiteral("/report-%1.txt").arg(i));
                QFile::copy(folder + QStringLiteral("/report.txt"),
                            folder + QStringLiteral("/report-%1.txt").arg(i));
            }
            if (options.printCatalogue)
                printCatalogue(catalogue);
            QElapsedTimer shutdownTime;
            shutdownTime.start();
            processor->shutdown();
            print(QStringLiteral("shutdown ") + QString::number(shutdownTime.elapsed()));
        }
    }
    return exitCode;
}

#include "update_processor_driver.moc"
