#pragma once

#include "view/updaterviewbase.h"

#include <QString>
#include <QStringList>

class ILocalizationManager;
class QCloseEvent;

/// The main window: a passive view that turns clicks into signals and offers the slots through which
/// the main presenter drives it. It never reads the settings model. Texts come with languageChanged(),
/// not at construction.
///
/// Two modes: configuration (Start shown, Stop and the progress panel hidden, product choice enabled)
/// and downloading (Stop shown and enabled, Start hidden, progress panel shown, product choice
/// disabled, result line hidden). The result line is shown only by setCodeSucs().
///
/// GUI thread only; what the engine reports from its threads arrives through queued connections.
class UpdaterView : public UpdaterViewBase {
    Q_OBJECT
public:
    /// Throws ArgumentException "localizationManager" for a null manager (not owned) and
    /// RuntimeInitializationException "View signals initialize failed" when one of its ten connections
    /// fails.
    Q_INVOKABLE explicit UpdaterView(ILocalizationManager* localizationManager);

    /// Inserts (key, widget) into the registry, replacing an entry of the same key.
    void registerWidget(QWidget* widget, QString key) override;

signals:
    void pushButtonStart();
    void pushButtonScheduler();
    void pushButtonExit();
    void pushButtonStop();
    void pushButtonAbout();
    void pushButtonViewSettings();
    void pushButtonViewSelectApplicatoins();
    void pushButtonReportScreen();
    /// The window received a close event; a receiver that ignores the event keeps the window open.
    void closeRequest(QCloseEvent* event);

public slots:
    void switchToDownloadingMode();
    void switchToConfigurationMode();
    void setDownLoadingFileName(QString downLoadingFileName);
    /// The progress bar takes the value; the label shows it followed by " %".
    void setPercentsDownloaded(int percents);
    void setStartButtonEnabled(bool enabled);
    /// Empties the product list and adds one item per name, in order.
    void setComponentsNames(QStringList& names);
    /// Shows the result line of a run's result key: its text in the context "Results", or the
    /// "Something_gone_wrong" text for a key the tables do not know; a text wider than the line is cut
    /// to end in "..." with the full text as tooltip. Green for the two success keys, red otherwise.
    void setCodeSucs(QString message);
    /// Retranslates the registered widgets and sets the window title.
    void languageChanged() override;
    void openKnowledgeBase();
    void checkUpdates();
    /// Emits closeRequest(event) and does nothing else.
    void closeEvent(QCloseEvent* event) override;

private:
    bool connectSignals();

    ILocalizationManager* m_localizationManager;
};
