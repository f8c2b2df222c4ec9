#pragma once

#include "updateobjects/loadingstructures.h"
#include "updateobjects/updateobject.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ConfigurationFileNameVisitor;
class DumpVisitor;
class IReportsManager;
class IUpdateProcessor;
class IUpdaterConfigurationModel;
class PerformUpdateVisitor;
class QPlimbContainer;
class ReportFileVisitor;
class SilentVisitor;
class TraceFileVisitor;

/// The console edition's presenter: it turns the command line into the run's parameters and settings,
/// obtains the agreements, and writes every line of the run (progress and result on standard output,
/// errors on standard error). A singleton of the container; it owns none of the objects it points to.
class UpdaterConsolePresenter : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE UpdaterConsolePresenter(QPlimbContainer* container, IUpdaterConfigurationModel* model,
                                        PerformUpdateVisitor* performUpdate,
                                        ConfigurationFileNameVisitor* configurationFileName,
                                        TraceFileVisitor* traceFile, DumpVisitor* dump, SilentVisitor* silent,
                                        ReportFileVisitor* reportFile);

    /// Defines and parses the options, loads the settings file they name and overrides the settings that
    /// options name. Prints the help and returns when "update" is missing or both Orv options are given.
    /// The help option ends the process with status -1.
    void parseCommandLine(int argc, char** argv);
    /// Points the reports manager at "trace.log" in the current folder and at the report file.
    void configureReports();
    /// The journal line "Running TRP with parameters: '...' ..." with the proxy password masked.
    void logStartParameters(int argc, char** argv);
    /// Asks for (or takes from the options) the EULA, privacy-policy and Orv answers and records them.
    void askAgreements(IUpdaterConfigurationModel* model, IUpdateProcessor* processor);
    /// One journal line "Download info: ..." per entry of the request, in ascending key order.
    void logDownloadInfo(const UpdateObjectMap& loadingStructures, IReportsManager* reportsManager);

    QString configurationFileName() const { return m_configurationFileName; }
    bool performUpdate() const { return m_performUpdate; }
    bool runFromTlshell() const { return m_runFromTlshell; }
    /// The request of the run from the fields the options set.
    LoadingStructures loadingRequest() const;
    int resultCode() const { return m_resultCode; }

public slots:
    /// Unless silent: the text as UTF-8 on standard output, flushed, no line end added.
    void output(QString info);
    /// The text as UTF-8 on standard error, flushed, no line end added (also when silent).
    void outputError(QString info);
    void setDownLoadingFileName(QString downloadedFileName);
    void setPercentsDownloaded(int percents);
    void setDownloadSpeed(int speed);
    void setCodeSucs(QString codeSucs);
    void handleUpdateEnd(int result);
    QString getCodeSucs();
    void showTrpcLastUpdateDate(uint date);
    void appendedReport(QString report);

private:
    void applyOptionOverrides(bool trace, bool dump, bool report, const QString* proxyLogin,
                              const QString* proxyPassword);

    std::optional<bool> m_acceptEula;
    std::optional<bool> m_acceptPrivacyPolicy;
    std::optional<bool> m_orvAnswer;
    QPlimbContainer* m_container;
    bool m_silentMode = false;
    bool m_performUpdate = false;
    bool m_addStandardComponents = true;
    QMap<int, QStringList> m_indexTreeComponents;
    QStringList m_appFilters;
    bool m_aes256Only = false;
    bool m_runFromTlshell = false;
    QString m_configurationFileName;
    IReportsManager* m_reportsManager = nullptr;
    IUpdaterConfigurationModel* m_model;
    // The visitors are kept as built; the options are evaluated after parsing, so nothing calls them.
    [[maybe_unused]] PerformUpdateVisitor* m_performUpdateVisitor;
    [[maybe_unused]] ConfigurationFileNameVisitor* m_configurationFileNameVisitor;
    [[maybe_unused]] TraceFileVisitor* m_traceFileVisitor;
    [[maybe_unused]] DumpVisitor* m_dumpVisitor;
    [[maybe_unused]] SilentVisitor* m_silentVisitor;
    [[maybe_unused]] ReportFileVisitor* m_reportFileVisitor;
    int m_percentsDownloaded = 0;
    // Kept, never printed.
    int m_downloadSpeed = 0;
    QString m_codeSucs;
    int m_resultCode = -3;
};
