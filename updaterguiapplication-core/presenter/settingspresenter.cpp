/*
 * Runs the settings dialog on m_copy, a private copy of the model whose groups the widgets are
 * bound to. run() refills the copy, widget signals lead to verifyChangeSettings(), and
 * applySettings() writes the bound values back and emits settingsChanged(). Comparing and
 * committing both walk the groupsOf() lists of model and copy in step. The constructor fills and
 * binds the copy before it connects the signals, since m_bound knows the values to compare only
 * after binding.
 */
#include "presenter/settingspresenter.h"

#include "anytag.h"
#include "presenter/settingvalue.h"
#include "shared/connectioncheck.h"
#include "view/settingsview.h"

#include "common/argumentexception.h"
#include "localization/ilocalizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "reports/ireportsmanager.h"
#include "settings/idefaultsettings.h"
#include "settings/objectproperties.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMetaType>

#include <limits>

namespace {

const char defaultReportFile[] = "report.txt";
// These texts and the two numbers below must agree: the numbers decide whether a size is
// corrected, the texts are what is then written to the copy and the field.
const QString largestReportSize = QStringLiteral("4194240");
const QString smallestReportSize = QStringLiteral("64");
constexpr quint64 largestReportSizeValue = 4194240;
constexpr quint64 smallestReportSizeValue = 64;

// The eleven groups of a model, in one fixed order, so that two models' groups pair up.
QList<QObject*> groupsOf(IUpdaterConfigurationModel* model) {
    // The constructor binds the groups up to agreementSettings(). The schedule and SDK groups are
    // listed as well, but take part in comparing and copying only once names are recorded for
    // their classes.
    return {model->connectionSettings(),
            model->sensitiveConnectionSettings(),
            model->updatesSourceSettings(),
            model->directoriesSettings(),
            model->additionalSettings(),
            model->reportSettings(),
            model->componentSettings(),
            model->downloadingSettings(),
            model->agreementSettings(),
            model->shedulerSettings(),
            model->sdkSettings()};
}

// The report size field's text as a number: 0 when it is no number; digits beyond 64 bits count as the
// largest number (they are above every limit).
quint64 reportSizeValue(const QString& text) {
    bool converted = false;
    const quint64 value = text.toULongLong(&converted, 10);
    if (converted)
        return value;
    // The conversion also fails on overflow, so the two kinds of failure are told apart here.
    // "99999999999999999999" is all digits and becomes the maximum, which verifyReportSizeValue()
    // cuts to 4194240; "12a" or an empty text gives 0 and ends as 64.
    bool digits = !text.isEmpty();
    for (const QChar c : text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digits ? std::numeric_limits<quint64>::max() : 0;
}

// A time of the report file in the system locale's short form; empty when the time is not known.
QString fileTimeText(const QDateTime& time) {
    return QLocale::system().toString(time, QLocale::ShortFormat);
}

} // namespace

SettingsPresenter::SettingsPresenter(SettingsView* view, IUpdaterConfigurationModel* model,
                                     GuiBinding* guiBinding, QPlimbContainer* container,
                                     ILocalizationManager* localizationManager)
    : m_view(view)
    , m_model(model)
    , m_guiBinding(guiBinding)
    , m_container(container)
    , m_localizationManager(localizationManager) {
    if (!view)
        throw ArgumentException("view");
    if (!model)
        throw ArgumentException("model");
    if (!guiBinding)
        throw ArgumentException("guiBinding");
    if (!container)
        throw ArgumentException("container");
    if (!localizationManager)
        throw ArgumentException("localizationManager");
    // Makes the list type known to Qt by name, which is needed when setLanguagesList() is reached
    // through a queued connection.
    qRegisterMetaType<QList<QString>>("QList<QString>");

    m_copy.copyFrom(model);
    for (QObject* group :
         QList<QObject*>{m_copy.connectionSettings(), m_copy.sensitiveConnectionSettings(),
                         m_copy.updatesSourceSettings(), m_copy.directoriesSettings(),
                         m_copy.additionalSettings(), m_copy.reportSettings(), m_copy.componentSettings(),
                         m_copy.downloadingSettings(), m_copy.agreementSettings()})
        bindSettings(group);
    // Has to precede the emit of setCustomFolderView() below, which reaches the view only through
    // a connection made here. Coming after the binding, it also keeps widget changes made while
    // binding from starting a check.
    connectSignals();

    view->setViewModal(true);
    view->setTrayIconSettingsEnabled(boolSetting(model->additionalSettings()->AddIconToTray()));
    view->disableProxyAuthentication();
    if (!boolSetting(model->updatesSourceSettings()->SourceCustom()))
        emit setCustomFolderView();
    if (!boolSetting(model->reportSettings()->SaveReportsToFile()))
        view->ui.WidgetReportFileName->setEnabled(false);
}

SettingsPresenter::~SettingsPresenter() = default;

void SettingsPresenter::bindSettings(QObject* settings) {
    m_bound.bind(m_view, m_guiBinding, settings);
}

void SettingsPresenter::connectSignals() {
    ConnectionCheck check;
    check << connect(m_view, SIGNAL(restoreSettings()), this, SLOT(setDefaultSettings()));
    check << connect(m_view, SIGNAL(pushButtonClearReport()), this, SLOT(clearReport()));
    check << connect(m_view, SIGNAL(applySettings()), this, SLOT(applySettings()));
    check << connect(this, SIGNAL(setCustomFolderView()), m_view, SLOT(setNowCustomFolderView()));
    check.requireAll("View signals initialize failed");

    // Every click, value change and text change of a registered widget re-evaluates Apply, every
    // finished edit re-checks the report size. A widget without one of the signals gets no such
    // connection; the lookup first keeps Qt from warning about each one it lacks.
    const char* const changeSignals[] = {"clicked()", "changed()", "valueChanged(int)",
                                         "textChanged(QString)"};
    const QMap<QString, QWidget*> widgets = m_view->registeredWidgets();
    for (QWidget* widget : widgets) {
        const QMetaObject* meta = widget->metaObject();
        // The lookup expects normalized signatures, so an entry added to the table must be written
        // without spaces or const references.
        for (const char* signal : changeSignals) {
            // SIGNAL() would put a "2" before the signature; as the signature comes from the
            // table, the prefix is added by hand. The temporary byte array lives until connect()
            // has returned.
            if (meta->indexOfSignal(signal) >= 0)
                connect(widget, QByteArray("2").append(signal).constData(), this,
                        SLOT(verifyChangeSettings()));
        }
        if (meta->indexOfSignal("editingFinished()") >= 0)
            connect(widget, SIGNAL(editingFinished()), this, SLOT(verifyReportSizeValue()));
    }
}

void SettingsPresenter::run() {
    updateReportFileInfo();
    // Discards edits left in the copy by an earlier dialog that was closed without applying.
    m_copy.copyFrom(m_model);
    // Sets Apply for the fresh copy before the dialog blocks, without relying on a widget to
    // signal a change.
    verifyChangeSettings();
    m_view->executeView();
}

void SettingsPresenter::languageChanged() {
    m_view->languageChanged();
}

void SettingsPresenter::setLanguagesList(QList<QString> languages) {
    m_view->setLanguagesList(languages);
}

void SettingsPresenter::clearReport() {
    QPlimbPointer<IReportsManager> reports(m_container, anyTag());
    reports->clearReportFile();
    emit reportCleared();
    // Runs after the clearing and after directly connected listeners of reportCleared(), so the
    // facts shown include what they did to the file.
    updateReportFileInfo();
    reports.release();
}

void SettingsPresenter::setDefaultSettings() {
    QPlimbPointer<IDefaultSettings> defaults(m_container, anyTag());
    defaults->initialize();
    // The targets are the copy's own groups, the objects the widgets are bound to; the model keeps
    // its values until applySettings().
    copyObjectProperties(m_copy.connectionSettings(), defaults->defaultConnectionSettings());
    copyObjectProperties(m_copy.sensitiveConnectionSettings(),
                         defaults->defaultSensitiveConnectionSettings());
    copyObjectProperties(m_copy.additionalSettings(), defaults->defaultAdditionalSettings());
    copyObjectProperties(m_copy.directoriesSettings(), defaults->defaultDirectoriesSettings());
    copyObjectProperties(m_copy.reportSettings(), defaults->defaultReportSettings());
    copyObjectProperties(m_copy.updatesSourceSettings(), defaults->defaultUpdatesSourceSettings());
    copyObjectProperties(m_copy.componentSettings(), defaults->defaultComponentSettings());
    defaults.release();
}

void SettingsPresenter::applySettings() {
    // With no shown value changed, nothing is written and settingsChanged() is not emitted, so
    // applying twice announces one change only.
    if (shownValuesEqual())
        return;
    const QList<QObject*> targets = groupsOf(m_model);
    const QList<QObject*> sources = groupsOf(&m_copy);
    for (int i = 0; i < targets.size(); ++i)
        m_bound.copy(targets.at(i), sources.at(i));
    // Apply is judged again now that the values are committed, and the file facts are read again
    // because ReportFileName may just have changed. Both happen before listeners hear of the
    // change.
    verifyChangeSettings();
    updateReportFileInfo();
    emit settingsChanged();
}

void SettingsPresenter::verifyChangeSettings() {
    m_view->applyButtonEnabled(!shownValuesEqual());
}

void SettingsPresenter::verifyReportSizeValue() {
    const quint64 value = reportSizeValue(m_view->reportSizeText());
    BindableString* size = m_copy.reportSettings()->SizeLogFileValue();
    // The limits themselves are included, which also tidies their spelling: "00064" is rewritten
    // as "64". A text of "5000000" becomes "4194240", "10" becomes "64", and "100" passes both
    // checks untouched. The copy and the field are both set, so they cannot disagree after a
    // correction.
    if (value >= largestReportSizeValue) {
        size->setValue(largestReportSize);
        m_view->setReportSizeText(largestReportSize);
    }
    if (value <= smallestReportSizeValue) {
        size->setValue(smallestReportSize);
        m_view->setReportSizeText(smallestReportSize);
    }
}

bool SettingsPresenter::shownValuesEqual() {
    const QList<QObject*> models = groupsOf(m_model);
    const QList<QObject*> copies = groupsOf(&m_copy);
    for (int i = 0; i < models.size(); ++i) {
        if (!m_bound.equal(copies.at(i), models.at(i)))
            return false;
    }
    return true;
}

void SettingsPresenter::updateReportFileInfo() {
    // Read from the model, not the copy: a file name being edited in the dialog counts only once
    // it is applied. A relative name, the default included, is looked up in the current working
    // directory.
    QString name = m_model->reportSettings()->ReportFileName()->variant().toString();
    if (name.isEmpty())
        name = QString::fromLatin1(defaultReportFile);
    const QFileInfo file(name);
    // Decision: the creation time is the birth time where the file system records one, else the time
    // of the last status change, as Qt's own creation time of a file is read on this system.
    const QDateTime created = file.birthTime().isValid() ? file.birthTime() : file.metadataChangeTime();
    const QString blank = QStringLiteral(" ");
    auto translate = [this](const char* key) {
        return m_localizationManager->translate(QString::fromLatin1(key), QString());
    };
    // The unit follows the number directly, so any gap between them has to be part of the
    // translated "Byte" text. For a missing file the size is 0 and the times are invalid, which
    // leaves the time labels without a value.
    m_view->setReportFileSizeText(translate("SizeLogFileText") + blank + QString::number(file.size()) +
                                  translate("Byte"));
    m_view->setReportFileCreatedText(translate("DataCreatedLogFileText") + blank + fileTimeText(created));
    m_view->setReportFileModifiedText(translate("DataModifiedLogFileText") + blank +
                                      fileTimeText(file.lastModified()));
    m_view->setReportFileAccessedText(translate("DataAccessedLogFileText") + blank +
                                      fileTimeText(file.lastRead()));
}
