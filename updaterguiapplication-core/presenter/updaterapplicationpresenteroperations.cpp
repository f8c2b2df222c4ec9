// The main presenter's run() and slots.
#include "presenter/updaterapplicationpresenter.h"

#include "anytag.h"
#include "presenter/iapplicationspresenter.h"
#include "presenter/ireportpresenter.h"
#include "presenter/settingvalue.h"
#include "shared/editionicon.h"
#include "view/itrayiconview.h"
#include "view/updaterview.h"
#include "view/view.h"

#include "configuration/iupdaterconfigurationloader.h"
#include "localization/ilocalizationmanager.h"
#include "qplimbcontainer.h"
#include "reports/ireportsmanager.h"
#include "settings/additionalsettings.h"
#include "settings/componentsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/reportsettings.h"
#include "settings/settingsfile.h"
#include "settings/shedulersettings.h"
#include "updateobjects/iupdateobjectmanager.h"
#include "updateprocessor/iupdateprocessor.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSharedMemory>

#include <stdexcept>

namespace {

// Carries out the main window's work once it is built: starting and stopping updates, saving and
// reloading settings, refreshing texts and the tray icon, and closing. Most slots take the
// processor or the file manager from the container for a single call and write the outcome into
// the view. The downloading flag, switched by the two tray icon mode slots, decides which texts
// and icon states may change. Closing runs from close() through the window's close request into
// viewCloseRequest(), steered by minimizeOnClose, with exitTakenBack carrying the user's "No" back
// to close().
const char singleInstanceKey[] = "UPDATER_UPD";
const char boxTitle[] = "Tarvellon Replivo";

// setText() does not resize a label that no layout manages, so without adjustSize() a longer text
// would be cut off at the old width.
void setLabelText(QLabel* label, const QString& text) {
    label->setText(text);
    label->adjustSize();
}

// A modal message box without parent, with the edition's icon and title.
void prepareBox(QMessageBox& box, const QString& text) {
    box.setText(text);
    box.setWindowIcon(editionIcon());
    box.setWindowTitle(QString::fromLatin1(boxTitle));
}

// Releases the segment's lock and detaches on every way out of a scope.
class SegmentLock {
public:
    // Expects a segment that is already attached. A failed lock does not throw; the caller has to
    // ask locked() before touching the data.
    explicit SegmentLock(QSharedMemory& segment)
        : m_segment(segment)
        , m_locked(segment.lock()) {}
    // Unlocks only what was locked, but detaches in either case, because the caller attached
    // before creating this object.
    ~SegmentLock() {
        if (m_locked)
            m_segment.unlock();
        m_segment.detach();
    }
    // A copy would unlock and detach the same segment a second time.
    SegmentLock(const SegmentLock&) = delete;
    SegmentLock& operator=(const SegmentLock&) = delete;

    bool locked() const { return m_locked; }

private:
    // Held by reference, so the segment must be declared before the lock and thus outlive it.
    QSharedMemory& m_segment;
    bool m_locked;
};

} // namespace

void UpdaterApplicationPresenter::run() {
    updateShedulerText();
    (*applicationsPresenter)->updateStartButtonEnabled();
    // Listeners react to the language first, then initElements() builds the texts, and show()
    // comes last so that the window appears already filled.
    emit localizationManager->languageChanged();
    initElements();
    updaterView->show();
}

// Clears the traces of the previous run before loading begins. The next start text stays blank
// during the run, since updateShedulerText() returns early while downloading is set.
void UpdaterApplicationPresenter::start() {
    QPlimbPointer<IUpdateObjectManager> objectManager(container, anyTag());
    QPlimbPointer<IUpdateProcessor> processor(container, anyTag());

    setLabelText(updaterView->ui.ShedulerNextStart, QString());
    updaterView->setPercentsDownloaded(0);
    updaterView->ui.DownloadFileName->setText(QString());

    LoadingStructures request;
    request.addStandardComponents = true;
    request.aes256 = false;
    processor->startLoading(objectManager->build(request));

    // If updateStarted is delivered queued, downloading is still false here;
    // trayIconToDownloadingMode() therefore repeats this call once the flag is set.
    setReportOpenString();
    processor.release();
    objectManager.release();
}

// The tray state is read before hide() changes it. Clearing minimizeOnClose makes
// viewCloseRequest() treat this as a real exit: with the tray setting on, the window's own close
// button may hide the window, while this path closes it or asks.
void UpdaterApplicationPresenter::close() {
    const bool keptMinimizeOnClose = minimizeOnClose;
    const bool trayShown = trayIconView->isShown();
    const bool trayAnimated = trayIconView->isAnimated();
    minimizeOnClose = false;
    saveViewSettings();
    trayIconView->hide();
    // Reset before each attempt, or a "No" from an earlier question would count for this one. The
    // close request is handled inside updaterView->close(), so the flag holds the current answer
    // when that call returns.
    exitTakenBack = false;
    updaterView->close();
    // "No" to the question of a running update takes the exit back: nothing has changed then, so the
    // window goes to the tray again on its next close and the icon is there as before.
    if (!exitTakenBack)
        return;
    minimizeOnClose = keptMinimizeOnClose;
    // A run that ended while the question was open has left the icon's downloading mode.
    if (trayShown && trayAnimated && downloading)
        trayIconView->toDownloadingMode();
    else if (trayShown)
        trayIconView->toConfigurationMode();
}

// The stop button is disabled so that further clicks do not ask the same run to stop again.
void UpdaterApplicationPresenter::stop() {
    QPlimbPointer<IUpdateProcessor> processor(container, anyTag());
    processor->stop();
    setReportOpenString();
    updaterView->ui.ButtonStop->setEnabled(false);
}

void UpdaterApplicationPresenter::saveSettings() {
    QPlimbPointer<IConfigurationFileManager> fileManager(container, anyTag());
    QPlimbPointer<IUpdateProcessor> processor(container, anyTag());
    saveSettingsFile(fileManager.data(), model, fileManager->settingsFilePath(),
                     processor->GetServiceLocator());
    // Needed although updateShedulerText() emits it too: during a run that method returns before
    // its own call, and a changed schedule would go unannounced.
    processor->emitShedulerChanged();
    updateSettings();
    updateShedulerText();
}

void UpdaterApplicationPresenter::languageSetRequest() {
    emit localizationManager->languageChanged();
    initElements();
}

// Builds one line for each selected component. Page "A" and group "B" give the key "A_B_Header"
// for the heading; the product part is the localized name or, where that is empty, the version
// from the element map.
void UpdaterApplicationPresenter::updateComponentList() {
    const IUpdaterConfigurationModel::ElementMap& elements = model->elementMap();
    QStringList lines;
    for (const auto& entry : model->componentSettings()->components()) {
        if (!boolSetting(&entry->selected))
            continue;
        const QString heading =
            translate(entry->page + QLatin1Char('_') + entry->group + QStringLiteral("_Header"));
        QString product = localizationManager->text(entry->name, QString());
        if (product.isEmpty())
            product = elements.value(entry->name).version;
        lines.append(heading + QLatin1Char(' ') + product);
    }
    updaterView->setComponentsNames(lines);
}

// The texts are also stored, because initElements() puts them back into the labels during a run,
// when this method does nothing.
void UpdaterApplicationPresenter::updateShedulerText() {
    if (downloading)
        return;
    storedLastUpdateText = lastUpdateText();
    storedStateText = shedulerStateText();
    storedNextStartText = nextStartText();
    setLabelText(updaterView->ui.UpdLastText, storedLastUpdateText);
    setLabelText(updaterView->ui.ShedulerState, storedStateText);
    setLabelText(updaterView->ui.ShedulerNextStart, storedNextStartText);
    QPlimbPointer<IUpdateProcessor> processor(container, anyTag());
    processor->emitShedulerChanged();
}

// Ends the downloading state even when no tray icon is configured, so the flag must be cleared
// outside the condition.
void UpdaterApplicationPresenter::trayIconToConfigurationMode() {
    downloading = false;
    if (boolSetting(model->additionalSettings()->AddIconToTray()))
        trayIconView->toConfigurationMode();
}

// Sets the flag whatever the icon settings are. With the icon on but animation off, the icon keeps
// its configuration look during the run.
void UpdaterApplicationPresenter::trayIconToDownloadingMode() {
    downloading = true;
    const AdditionalSettings* additional = model->additionalSettings();
    if (boolSetting(additional->AnimateIcon()) && boolSetting(additional->AddIconToTray()))
        trayIconView->toDownloadingMode();
    setReportOpenString();
}

// Hiding needs the tray icon as well as the minimize setting, since a click on the icon brings the
// window back. Hiding takes precedence over the question, so a running update simply continues in
// the background.
void UpdaterApplicationPresenter::viewCloseRequest(QCloseEvent* event) {
    if (minimizeOnClose && boolSetting(model->additionalSettings()->AddIconToTray())) {
        event->ignore();
        updaterView->hide();
        (*reportPresenter)->minimize();
    } else if (downloading) {
        askStopDownloadingAndExit(event);
    } else {
        saveViewSettings();
        closeWindows(); // the event stays accepted: the last window closes
    }
}

void UpdaterApplicationPresenter::askStopDownloadingAndExit(QCloseEvent* event) {
    QMessageBox box;
    QPushButton* yes = box.addButton(translate(QStringLiteral("Yes")), QMessageBox::ActionRole);
    QPushButton* no = box.addButton(translate(QStringLiteral("No")), QMessageBox::ActionRole);
    // Decision: Return and Escape answer "No", so that only a click on "Yes" stops the run and ends the
    // program (without a default the first button, "Yes", would take Return).
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    prepareBox(box, translate(QStringLiteral("StopDownloadingAndExit")));
    // The box runs its own event loop, so updateFinished can arrive while it is open and clear
    // downloading; that is why the flag is tested again afterwards.
    View::executeDialog(&box);
    if (box.clickedButton() == yes && !downloading) {
        // The run ended while the question was open: nothing is left to stop, so the program ends now
        // (a stop would fail and no end of a run would come to close it).
        saveViewSettings();
        trayIconView->hide(); // the ended run put it back in configuration mode
        closeWindows();
        // Leaves the event accepted, so the window closes now; the other two outcomes end in
        // ignore().
        return;
    }
    if (box.clickedButton() == yes) {
        QPlimbPointer<IUpdateProcessor> processor(container, anyTag());
        // Connected before stop(), so that the end of the run cannot be missed. This connection is
        // newer than the constructor's, so close() runs after trayIconToConfigurationMode() has
        // cleared downloading, and the new close request goes straight to closeWindows() without a
        // second question.
        if (!connect(processor.data(), SIGNAL(updateFinished()), this, SLOT(close())))
            throw std::runtime_error("Internal connect error");
        processor->stop();
    } else {
        exitTakenBack = true;
    }
    event->ignore();
}

void UpdaterApplicationPresenter::closeWindows() {
    updaterView->close();
    (*reportPresenter)->close();
}

// During a run the tray icon is left alone; a changed icon setting takes effect when
// updateFinished calls initElements().
void UpdaterApplicationPresenter::updateSettings() {
    updateComponentList();
    applyReportSettings();
    if (!downloading)
        applyTrayIconSetting();
    minimizeOnClose = boolSetting(model->additionalSettings()->MinimizeProgramUponTermination());
}

void UpdaterApplicationPresenter::applyReportSettings() {
    // The trace file follows the process's working directory, not the program's folder: started in
    // /tmp, it is /tmp/trace.log.
    reportsManager->setTraceFileName(QDir::currentPath() + QStringLiteral("/") + QStringLiteral("trace.log"));
    reportsManager->setJournalEnabled(boolSetting(model->additionalSettings()->TurnTrace()));
    reportsManager->setReportFileName(model->reportSettings()->ReportFileName()->variant().toString());
}

// updateSettings() calls this only between runs, so the downloading branch serves initElements(),
// for example after a language change in mid-run. With the icon setting off, the icon is hidden
// even then.
void UpdaterApplicationPresenter::applyTrayIconSetting() {
    if (!boolSetting(model->additionalSettings()->AddIconToTray()))
        trayIconView->hide();
    else if (downloading)
        trayIconToDownloadingMode();
    else
        trayIconView->toConfigurationMode();
}

void UpdaterApplicationPresenter::restoreFromTray() {
    updaterView->showNormal();
    updaterView->activateWindow();
}

void UpdaterApplicationPresenter::initElements() {
    {
        QPlimbPointer<IUpdateProcessor> processor(container, anyTag());
        const uint date = processor->getTrpcLastUpdateDate();
        // Zero means that no date is known; the label then keeps its text and visibility.
        if (date != 0) {
            setLabelText(updaterView->ui.TrpcLastUpdate, lastUpdateMessageText(date));
            if (updaterView->ui.TrpcLastUpdate->isHidden())
                updaterView->ui.TrpcLastUpdate->show();
        }
    }
    updateShedulerText();
    setLabelText(updaterView->ui.UpdLastText, storedLastUpdateText);
    setLabelText(updaterView->ui.ShedulerState, storedStateText);
    // Keeps the label blank during a run, as start() left it.
    setLabelText(updaterView->ui.ShedulerNextStart, downloading ? QString() : nextStartText());
    applyTrayIconSetting();
    updateComponentList();
}

// Polls one byte that asks for the window. Without a segment there is nothing to do until the next
// tick; attaching needs write access because the byte is reset here.
void UpdaterApplicationPresenter::restoreTimerProcess() {
    QSharedMemory segment(QString::fromLatin1(singleInstanceKey));
    if (!segment.attach(QSharedMemory::ReadWrite))
        return;
    SegmentLock lock(segment);
    // The size test guards the one-byte access below. Returning here still detaches, through the
    // lock's destructor.
    if (!lock.locked() || segment.size() < 1)
        return;
    char* byte = static_cast<char*>(segment.data());
    // Reading and clearing happen under one lock, so a request is served once: a byte of 1
    // restores the window and becomes 0, and the next tick finds nothing.
    if (*byte != 0) {
        *byte = 0;
        updaterView->showNormal();
        updaterView->activateWindow();
    }
}

// Uses fixed English text instead of translate(), as the missing file is the one that would supply
// translations.
void UpdaterApplicationPresenter::showMessageNoLocaleFile(QString localeFileName) {
    QMessageBox box;
    box.addButton(QStringLiteral("Ok"), QMessageBox::ActionRole);
    prepareBox(box, QStringLiteral("Can't find file ") + localeFileName);
    View::executeDialog(&box);
}

// Writes two groups instead of the whole model and, unlike saveSettings(), neither reapplies
// settings nor announces a schedule change, which suits its use while closing.
void UpdaterApplicationPresenter::saveViewSettings() {
    QPlimbPointer<IConfigurationFileManager> fileManager(container, anyTag());
    const QString path = fileManager->settingsFilePath();
    fileManager->saveGroup(model->additionalSettings(), path);
    fileManager->saveGroup(model->shedulerSettings(), path);
}

// QFileInfo reports size 0 for a missing file as well as an empty one, so both disable the link,
// unless a run is under way.
void UpdaterApplicationPresenter::setReportOpenString() {
    const QString reportFile = model->reportSettings()->ReportFileName()->variant().toString();
    updaterView->ui.ButtonLogWindowLink->setEnabled(QFileInfo(reportFile).size() != 0 || downloading);
}

// The order counts: the old components are cleared, the loader fills in the new configuration, and
// then the component group is read from the settings file, so that saved choices apply to the new
// components. The applications presenter reloads last, from the finished model.
void UpdaterApplicationPresenter::reloadSettings() {
    model->componentSettings()->clearComponents();
    {
        QPlimbPointer<IUpdaterConfigurationLoader> loader(container, anyTag());
        QPlimbPointer<IUpdaterConfigurationModel> currentModel(container, anyTag());
        loader->load(currentModel.data());
    }
    QPlimbPointer<IConfigurationFileManager> fileManager(container, anyTag());
    fileManager->loadGroup(model->componentSettings(), fileManager->settingsFilePath(), nullptr);
    (*applicationsPresenter)->reloadAll();
}

// Shows one text in two places: the tray message passes, while the label stays and is made visible
// if it was still hidden.
void UpdaterApplicationPresenter::showTrpcLastUpdateDate(uint date) {
    const QString title = translate(QStringLiteral("TrpcLastUpdateMessageTitle"));
    const QString text = lastUpdateMessageText(date);
    trayIconView->showMessage(title, text);
    setLabelText(updaterView->ui.TrpcLastUpdate, text);
    if (updaterView->ui.TrpcLastUpdate->isHidden())
        updaterView->ui.TrpcLastUpdate->show();
}
