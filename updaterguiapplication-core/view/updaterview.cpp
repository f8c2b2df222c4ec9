/*
 * Builds the main window's behaviour on the form that the base class has already set up: it
 * registers widgets for translation, forwards button clicks as signals and starts in configuration
 * mode. During a run the presenter calls switchToDownloadingMode(), feeds in file names and
 * percentages, and reports the outcome through setCodeSucs(). The visibility of the form's widgets
 * carries the mode; no separate flag exists. The result line outlasts the return to configuration
 * mode and is hidden by the next switch to downloading.
 */
#include "view/updaterview.h"

#include "shared/connectioncheck.h"

#include "common/argumentexception.h"
#include "common/runtimeinitializationexception.h"
#include "localization/ilocalizationmanager.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QToolTip>

namespace {

const char resultsContext[] = "Results";
const char ellipsis[] = "...";

const QString greenResultStyle = QStringLiteral("font: 12px Tahoma;color: rgb(27, 147, 87);");
const QString greenCaptionStyle =
    QStringLiteral("font: 12px Tahoma;color: rgb(27, 147, 87);font-weight: bold;");
const QString redResultStyle = QStringLiteral("font: 12px Tahoma;color: rgb(255, 0, 0);");
const QString redCaptionStyle = QStringLiteral("font: 12px Tahoma;color: rgb(255, 0, 0);font-weight: bold;");

// The font of the result line's measure: "Tahoma" at 12 pixels, its family then "MS Shell Dlg 2".
QFont resultFont() {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    font.setFamily(QStringLiteral("MS Shell Dlg 2"));
    return font;
}

// Tests the result key, not the translated text, so the colour does not depend on the language. A
// key that merely contains one of the two names also counts as success.
bool isSuccess(const QString& message) {
    return message.contains(QLatin1String("Retranslation_successful")) ||
           message.contains(QLatin1String("All_files_are_up-to-date"));
}

} // namespace

UpdaterView::UpdaterView(ILocalizationManager* localizationManager)
    : m_localizationManager(localizationManager) {
    if (!localizationManager)
        throw ArgumentException("localizationManager");

    // The object names given in the form become the localization keys, so renaming one of these
    // widgets there cuts it off from its text.
    const QList<QWidget*> registered = {
        ui.ButtonStop,
        ui.ButtonViewSettings,
        ui.ButtonStart,
        ui.ButtonScheduler,
        ui.ButtonExit,
        ui.AplicationHeaderText,
        ui.Downloads,
        ui.ShedulerNextStart,
        ui.ShedulerState,
        ui.UpdLastText,
        ui.ButtonNewVerLnk,
        ui.ButtonAboutLnk,
        ui.ButtonLogWindowLink,
        ui.ButtonViewSelectApplicatoins,
        ui.StopDownloadingAndExit,
        ui.ApplyChangesAfterDownloading,
        ui.DownloadErrorText,
    };
    for (QWidget* widget : registered)
        registerWidget(widget, widget->objectName());

    if (!connectSignals())
        throw RuntimeInitializationException("View signals initialize failed");

    // Brings the form into a defined mode before the first use. The two result panels are hidden
    // separately below, because this call leaves them alone.
    switchToConfigurationMode();

    // Focus is given after the mode switch has shown the button.
    ui.ButtonStart->setFocus();
    ui.StopDownloadingAndExit->hide();
    ui.ApplyChangesAfterDownloading->hide();
    ui.DownloadSuccesWidget->hide();
    ui.CodeSucsesedWidget->hide();

    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(12);
    ui.DownloadErrorText->setFont(font);
    ui.LoadingUpdatesWidget->setFont(font);
    ui.DownloadSuccesText->setFont(font);
}

// Needs a non-null manager, which the constructor checks first. It returns false if a connection
// failed, and the constructor turns that into an exception.
bool UpdaterView::connectSignals() {
    ConnectionCheck check;
    check << connect(m_localizationManager, &ILocalizationManager::languageChanged, this,
                     &UpdaterView::languageChanged);
    check << connect(ui.ButtonStart, &QPushButton::clicked, this, &UpdaterView::pushButtonStart);
    check << connect(ui.ButtonScheduler, &QPushButton::clicked, this, &UpdaterView::pushButtonScheduler);
    check << connect(ui.ButtonExit, &QPushButton::clicked, this, &UpdaterView::pushButtonExit);
    check << connect(ui.ButtonStop, &QPushButton::clicked, this, &UpdaterView::pushButtonStop);
    check << connect(ui.ButtonAboutLnk, &QPushButton::clicked, this, &UpdaterView::pushButtonAbout);
    check << connect(ui.ButtonViewSettings, &QPushButton::clicked, this,
                     &UpdaterView::pushButtonViewSettings);
    check << connect(ui.ButtonViewSelectApplicatoins, &QPushButton::clicked, this,
                     &UpdaterView::pushButtonViewSelectApplicatoins);
    check << connect(ui.ButtonLogWindowLink, &QPushButton::clicked, this,
                     &UpdaterView::pushButtonReportScreen);
    // Unlike the other buttons, this one is handled in the view itself: the slot opens a help page
    // and no signal reaches the presenter.
    check << connect(ui.ButtonNewVerLnk, &QPushButton::clicked, this, &UpdaterView::checkUpdates);
    return check.allMade();
}

void UpdaterView::registerWidget(QWidget* widget, QString key) {
    registry.insert(key, widget);
}

// Does not touch the enabled state of Stop: it relies on switchToConfigurationMode() having
// enabled the button after the previous run.
void UpdaterView::switchToDownloadingMode() {
    ui.LoadingUpdatesWidget->show();
    ui.ButtonStop->show();
    ui.ButtonStart->hide();
    ui.ButtonViewSelectApplicatoins->setEnabled(false);
    ui.DownloadSuccesWidget->hide();
    ui.CodeSucsesedWidget->hide();
}

void UpdaterView::switchToConfigurationMode() {
    ui.LoadingUpdatesWidget->hide();
    ui.ButtonStop->hide();
    // A Stop button disabled during the run would stay so in the next one without this line.
    ui.ButtonStop->setEnabled(true);
    ui.ButtonStart->show();
    ui.ButtonViewSelectApplicatoins->setEnabled(true);
}

void UpdaterView::setDownLoadingFileName(QString downLoadingFileName) {
    ui.DownloadFileName->setText(downLoadingFileName);
}

void UpdaterView::setPercentsDownloaded(int percents) {
    // A progress bar ignores a value outside its range, while the label prints whatever number
    // comes; 42 gives "42 %".
    ui.LoadingUpdatesProgress->setValue(percents);
    ui.LoadedValue->setText(QString::number(percents) + QStringLiteral(" %"));
}

void UpdaterView::setStartButtonEnabled(bool enabled) {
    ui.ButtonStart->setEnabled(enabled);
}

void UpdaterView::setComponentsNames(QStringList& names) {
    ui.componentsList->clear();
    ui.componentsList->addItems(names);
}

void UpdaterView::setCodeSucs(QString message) {
    // An empty text means that the tables lack the key, and only then is the general failure text
    // fetched.
    QString text = m_localizationManager->text(message, QString::fromLatin1(resultsContext));
    if (text.isEmpty())
        text = m_localizationManager->translate(QStringLiteral("Something_gone_wrong"),
                                                QString::fromLatin1(resultsContext));

    ui.LoadingUpdatesWidget->hide();
    ui.ReturnCodeDesc->setText(text);

    // The caption's width is that of its laid-out row, also while the line is hidden.
    ui.horizontalLayout_5->activate();
    const QFont font = resultFont();
    const QFontMetrics metrics(font);
    // What the caption leaves of the panel's width is the room for the text.
    const int available = ui.CodeSucsesedWidget->width() - ui.DownloadErrorText->width();
    if (metrics.horizontalAdvance(text) > available) {
        // The tooltip font is application-wide, so this also changes the tooltips of other
        // widgets.
        QToolTip::setFont(font);
        ui.ReturnCodeDesc->setToolTip(text);
        QString shown = text;
        // Characters are dropped from the end until the rest fits, then three more make way for
        // the dots. If 30 of 40 characters fit, the first 27 and "..." are shown.
        while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > available)
            shown.chop(1);
        // The array's size includes the terminating zero, so 4 - 1 = 3.
        const int ellipsisLength = int(sizeof ellipsis) - 1;
        // The lower bound of 0 matters when fewer than three characters fit: a remainder of 2
        // would give left() a count of -1, which returns the whole string. The line then shows
        // just the dots.
        shown = shown.left(qMax(0, shown.size() - ellipsisLength)) + QLatin1String(ellipsis);
        ui.ReturnCodeDesc->setText(shown);
    } else {
        // Clears the tooltip that an earlier, longer result may have left.
        ui.ReturnCodeDesc->setToolTip(QString());
    }

    const bool success = isSuccess(message);
    ui.ReturnCodeDesc->setStyleSheet(success ? greenResultStyle : redResultStyle);
    ui.DownloadErrorText->setStyleSheet(success ? greenCaptionStyle : redCaptionStyle);
    ui.CodeSucsesedWidget->show();
}

void UpdaterView::languageChanged() {
    retranslate(m_localizationManager);
    // The title belongs to the window and not to a registered widget, so retranslate() does not
    // reach it.
    setWindowTitle(m_localizationManager->translate(QStringLiteral("MainConfigurationParametersWindowTitle"),
                                                    QString()));
}

void UpdaterView::openKnowledgeBase() {
    // The language is read at each call, so the page follows a change of language.
    View::openHelpLink(m_localizationManager->language(), "kb");
}

void UpdaterView::checkUpdates() {
    View::openHelpLink(m_localizationManager->language(), "new_version");
}

// The base handler is not called. Qt delivers the event as accepted, so the window closes unless a
// receiver ignores it. The receiver must be connected directly, because the event is valid only
// during this call.
void UpdaterView::closeEvent(QCloseEvent* event) {
    emit closeRequest(event);
}
