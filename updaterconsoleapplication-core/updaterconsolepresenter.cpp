/*
 * Holds the state of a console run and turns the engine's signals into lines of text.
 * parseCommandLine fills the fields that loadingRequest copies into the request, and the slots
 * later record the percentage, the result text and the result code. Standard output goes through
 * output(), so silent mode is decided in one place. A run from tlshell swaps what is shown: the
 * file progress lines are left out and the appended reports are printed instead.
 */
#include "updaterconsolepresenter.h"

#include "anytag.h"
#include "consoleoutput.h"

#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/ireportsmanager.h"
#include "settings/iconfigurationfilemanager.h"
#include "updateobjects/updateobjectmanager.h"

#include <QDateTime>
#include <QLocale>

namespace {

const QString sourceTag = QStringLiteral("rp");

} // namespace

UpdaterConsolePresenter::UpdaterConsolePresenter(QPlimbContainer* container,
                                                 IUpdaterConfigurationModel* model,
                                                 PerformUpdateVisitor* performUpdate,
                                                 ConfigurationFileNameVisitor* configurationFileName,
                                                 TraceFileVisitor* traceFile, DumpVisitor* dump,
                                                 SilentVisitor* silent, ReportFileVisitor* reportFile)
    : m_container(container)
    , m_model(model)
    , m_performUpdateVisitor(performUpdate)
    , m_configurationFileNameVisitor(configurationFileName)
    , m_traceFileVisitor(traceFile)
    , m_dumpVisitor(dump)
    , m_silentVisitor(silent)
    , m_reportFileVisitor(reportFile) {
    // This default path stays in use unless the configuration option replaces it in
    // parseCommandLine.
    if (m_configurationFileName.isEmpty()) {
        QPlimbPointer<IConfigurationFileManager> manager(m_container, anyTag());
        m_configurationFileName = manager->settingsFilePath();
    }
    m_reportsManager = m_container->resolve<IReportsManager>(anyTag());
}

// When no option changed the fields, the request asks for the standard components with no trees
// and no filters.
LoadingStructures UpdaterConsolePresenter::loadingRequest() const {
    LoadingStructures request;
    request.addStandardComponents = m_addStandardComponents;
    request.trees = m_indexTreeComponents;
    request.appFilters = m_appFilters;
    request.aes256 = m_aes256Only;
    return request;
}

void UpdaterConsolePresenter::logDownloadInfo(const UpdateObjectMap& loadingStructures,
                                              IReportsManager* reportsManager) {
    for (auto entry = loadingStructures.cbegin(); entry != loadingStructures.cend(); ++entry) {
        const QString line =
            QStringLiteral("Download info: index:[%1] components:[%2] filters:[%3] type:[%4] "
                           "weight:[%5]")
                .arg(entry.key(), entry->components, entry->filters)
                .arg(entry->type)
                .arg(entry->weight);
        UpdateObjectManager::logLine(reportsManager, line, sourceTag);
    }
}

void UpdaterConsolePresenter::output(QString info) {
    if (!m_silentMode)
        writeConsoleText(stdout, info);
}

void UpdaterConsolePresenter::outputError(QString info) {
    writeConsoleText(stderr, info);
}

void UpdaterConsolePresenter::setDownLoadingFileName(QString downloadedFileName) {
    // A line is printed when the file name changes, not when the percentage does, and shows the
    // last percentage received. After 40 arrives, the name "a" prints "Downloading: a" and a total
    // of 40%; before any percentage it shows 0%.
    if (m_runFromTlshell)
        return;
    output(QStringLiteral("Downloading: ") + downloadedFileName + QStringLiteral(", \tTotal downloading: ") +
           QString::number(m_percentsDownloaded) + QStringLiteral("%\n"));
}

void UpdaterConsolePresenter::setPercentsDownloaded(int percents) {
    m_percentsDownloaded = percents;
}

void UpdaterConsolePresenter::setDownloadSpeed(int speed) {
    m_downloadSpeed = speed;
}

void UpdaterConsolePresenter::setCodeSucs(QString codeSucs) {
    m_codeSucs = codeSucs;
}

void UpdaterConsolePresenter::handleUpdateEnd(int result) {
    // Replaces the initial -3, which otherwise remains as the exit code of the run.
    m_resultCode = result;
}

QString UpdaterConsolePresenter::getCodeSucs() {
    return m_codeSucs;
}

void UpdaterConsolePresenter::showTrpcLastUpdateDate(uint date) {
    // The date counts seconds since the start of 1970 in UTC and is shown in local time: 86400 is
    // midnight UTC at the start of 2 January 1970.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(date, Qt::LocalTime);
    output(QStringLiteral("Product configuration was updated at ") +
           QLocale::system().toString(time, QLocale::ShortFormat) + QStringLiteral("\n"));
}

void UpdaterConsolePresenter::appendedReport(QString report) {
    // Silent mode still applies here, since the text goes through output().
    if (m_runFromTlshell)
        output(report + QStringLiteral("\n"));
}
