/*
 * Supplies the default behaviour that windows inherit: most operations do nothing, and a window
 * overrides the ones it supports. The shared work is translation, where retranslate() looks up a
 * text for each registry key and hands it to the virtual setWidgetText(). Two static helpers serve
 * the windows as well, one opening help pages and one running a dialog modally.
 */
#include "view/view.h"

#include "application/pendingexception.h"

#include "localization/ilocalizationmanager.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QUrl>
#include <QUrlQuery>
#include <QWidget>

#include <cstring>

namespace {

// The help site of the edition (an example domain until a real one exists).
const char helpBaseAddress[] = "https://help.example.com/";
const char helpProductId[] = "trp";
const char helpVersion[] = "4.1.0.474";

// For example, the value "a+b" is sent as "a%2Bb".
void addQueryValue(QUrlQuery& query, const char* key, const QString& value) {
    // Encoded first: QUrlQuery keeps a percent-encoded value as it is, and leaves "+" (a blank to many
    // servers) alone otherwise.
    query.addQueryItem(QString::fromLatin1(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// Compares the exact class name, unlike qobject_cast, which accepts subclasses too. The widget
// must not be null.
bool isClass(const QWidget* widget, const char* name) {
    return std::strcmp(widget->metaObject()->className(), name) == 0;
}

} // namespace

View::~View() = default;

void View::setReportFileCreatedText(QString) {}
void View::setReportFileModifiedText(QString) {}
void View::setReportFileSizeText(QString) {}
void View::setReportFileAccessedText(QString) {}
void View::registerWidget(QWidget*, QString) {}
void View::addPage(QString) {}
void View::addGroup(QString, QString) {}
void View::refreshPages() {}
void View::setReportSizeText(QString) {}
void View::setReportText(QString) {}

QString View::reportSizeText() {
    return QString();
}

void View::applyButtonEnabled(bool) {}
void View::setShedulerTime(QTime) {}
void View::setLanguagesList(QList<QString>) {}
void View::setTrayIconSettingsEnabled(bool) {}
void View::disableProxyAuthentication() {}
void View::languageChanged() {}
void View::initTextArea() {}
void View::setViewModal(bool) {}
void View::showView() {}
void View::hideView() {}

// The value equals QDialog::Accepted, so a view without a dialog of its own answers as if
// confirmed.
int View::executeView() {
    return 1;
}

// Only the map is replaced; the widgets are neither deleted nor changed.
void View::clearView() {
    registry = QMap<QString, QWidget*>();
}

void View::setWidgetText(QWidget* widget, QString text) {
    if (!widget)
        return;
    if (isClass(widget, "QLabel")) {
        auto* label = static_cast<QLabel*>(widget);
        label->setText(text);
        // A label outside a layout keeps its old size when its text changes, so a longer
        // translation would be cut off.
        label->adjustSize();
    } else if (isClass(widget, "QCheckBox") || isClass(widget, "QPushButton") ||
               isClass(widget, "QRadioButton")) {
        static_cast<QAbstractButton*>(widget)->setText(text);
    } else if (isClass(widget, "QGroupBox")) {
        static_cast<QGroupBox*>(widget)->setTitle(text);
    }
}

QMap<QString, QWidget*> View::registeredWidgets() const {
    return registry;
}

void View::retranslate(ILocalizationManager* localizationManager) {
    if (!localizationManager)
        return;
    const QMap<QString, QWidget*> widgets = registry; // a setWidgetText of a view may touch the registry
    for (auto entry = widgets.cbegin(); entry != widgets.cend(); ++entry) {
        // The lookup uses an empty context, so a registered key needs its entry there to be
        // translated.
        const QString text = localizationManager->text(entry.key(), QString());
        if (!text.isEmpty())
            setWidgetText(entry.value(), text);
    }
}

// Language "en" and topic "kb" give the query hl=en&link=kb&pid=trp&version=4.1.0.474.
void View::openHelpLink(QString language, const char* topic) {
    QUrlQuery query;
    addQueryValue(query, "hl", language);
    addQueryValue(query, "link", QString::fromLatin1(topic));
    addQueryValue(query, "pid", QString::fromLatin1(helpProductId));
    addQueryValue(query, "version", QString::fromLatin1(helpVersion));
    QUrl url(QString::fromLatin1(helpBaseAddress), QUrl::TolerantMode);
    url.setQuery(query);
    QDesktopServices::openUrl(url);
}

int View::executeDialog(QDialog* dialog) {
    // The result is kept while a pending exception is checked for; if one is rethrown, the caller
    // gets no result. The dialog must not be null.
    const int result = dialog->exec();
    rethrowPendingException();
    return result;
}
