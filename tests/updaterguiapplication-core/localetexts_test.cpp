// The delivered string table data/locale_ui.ini has a text for every key the windows look up: the keys
// of every view's registry (the settings and schedule dialogs as their presenters fill them, the other
// windows as they register themselves) that take a text, every key the edition's code translates by a
// fixed name, and every result key a run can end with (the engine's and the bridge's). The keys of the
// catalogue (product pages and groups) are the catalogue's own and not covered here.
#include "dialogfixture.h"

#include "view/aboutview.h"
#include "view/applicationsview.h"
#include "view/eulaview.h"
#include "view/orvview.h"
#include "view/reportview.h"
#include "view/updaterview.h"

#include "localization/localizationmanager.h"
#include "rtl/result_code.h"
#include "update_run.h"
#include "updateprocessor.h"
#include "updater/result_event_sink.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace dialog_test;

// (key, context) of every translate call of the edition's sources whose key is a literal.
QList<QPair<QString, QString>> translatedKeys() {
    // translate(QStringLiteral("Key")) or translate("Key"), with no context, QString(), a literal one or
    // a constant of the file.
    const QRegularExpression call(QStringLiteral(
        R"re(translate\((?:QStringLiteral\()?"([^"]+)"\)?(?:\s*,\s*(?:QStringLiteral\("([^"]*)"\)|QString\(\)|QString::fromLatin1\((\w+)\)))?)re"));
    QList<QPair<QString, QString>> keys;
    QDirIterator files(QStringLiteral(GUI_DATA_DIR "/../updaterguiapplication-core"), {"*.cpp", "*.h"},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(file.fileName());
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch found = match.next();
            QString context = found.captured(2);
            if (!found.captured(3).isEmpty()) { // a constant of the file: const char name[] = "...";
                const QRegularExpression constant(found.captured(3) +
                                                  QStringLiteral(R"re(\[\]\s*=\s*"([^"]*)")re"));
                context = constant.match(text).captured(1);
                EXPECT_FALSE(context.isEmpty()) << qPrintable(found.captured(3));
            }
            keys.append({found.captured(1), context});
        }
    }
    return keys;
}

const QStringList textClasses = {"QLabel", "QCheckBox", "QPushButton", "QRadioButton", "QGroupBox"};

// Labels whose text the presenters make (the schedule state, the report file's facts).
const QStringList madeAtRunTime = {"ShedulerState", "dataAccessedLogFileText", "dataCreatedLogFileText",
                                   "dataModifiedLogFileText"};

class LocaleTextsTest : public DialogTest {};

TEST_F(LocaleTextsTest, EveryRegisteredAndTranslatedKeyHasAText) {
    start();
    LocalizationManager table(LocalizationManagerParameters{QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"),
                                                            folder.filePath("none.ini"),
                                                            folder.filePath("none.ini")});
    ASSERT_TRUE(table.hasUiFile());

    // Views that register their widgets themselves; the dialogs of the presenters above.
    const std::unique_ptr<UpdaterView> mainWindow = std::make_unique<UpdaterView>(localization);
    const std::unique_ptr<ApplicationsView> products = std::make_unique<ApplicationsView>(localization);
    const std::unique_ptr<ReportView> report = std::make_unique<ReportView>(localization);
    const std::unique_ptr<AboutView> about = std::make_unique<AboutView>(localization);
    const std::unique_ptr<EulaView> eula = std::make_unique<EulaView>(localization, container.get());
    const std::unique_ptr<OrvView> orv = std::make_unique<OrvView>(localization, container.get());
    const QList<QPair<const char*, View*>> views = {{"main window", mainWindow.get()},
                                                    {"products", products.get()},
                                                    {"report", report.get()},
                                                    {"about", about.get()},
                                                    {"eula", eula.get()},
                                                    {"orv", orv.get()},
                                                    {"settings", settingsView()},
                                                    {"schedule", shedulerView()}};
    int registered = 0;
    for (const auto& [name, view] : views) {
        ASSERT_NE(view, nullptr) << name;
        const QMap<QString, QWidget*> registry = view->registeredWidgets();
        for (auto entry = registry.cbegin(); entry != registry.cend(); ++entry) {
            const QString key = entry.key();
            // Only these classes take a text from the table (View::setWidgetText); the others (fields,
            // lists, panels) are registered for the binding or the presenters.
            if (!textClasses.contains(QString::fromLatin1(entry.value()->metaObject()->className())) ||
                madeAtRunTime.contains(key))
                continue;
            ++registered;
            EXPECT_FALSE(table.text(key, QString()).isEmpty()) << name << ": " << qPrintable(key);
        }
    }
    EXPECT_GT(registered, 100);

    const QList<QPair<QString, QString>> keys = translatedKeys();
    EXPECT_GT(keys.size(), 20);
    for (const auto& [key, context] : keys)
        EXPECT_FALSE(table.text(key, context).isEmpty()) << qPrintable(context + ':' + key);
}

// Every result key with which a run can end has a text of its own in the context "Results", so that the
// result line says why a run failed: the key is the run's text with "_" for each blank, and the texts
// are the engine's for each result it publishes (and for any other, an exception in a run) as the
// bridge chooses among them, the bridge's new-bases warning and its stopped run.
TEST(ResultTexts, EveryKeyTheEngineAndTheBridgeEndARunWithHasAText) {
    QTemporaryDir folder;
    LocalizationManager table(LocalizationManagerParameters{QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"),
                                                            folder.filePath("none.ini"),
                                                            folder.filePath("none.ini")});
    QStringList texts;
    for (const std::int32_t result :
         {updater::run_result_published, updater::run_result_up_to_date, updater::run_result_files_damaged,
          updater::run_result_source_unavailable, updater::run_result_destination_unavailable,
          std::int32_t(oru::codes::unspecified_error)})
        texts << UpdateProcessor::resultText(
            result, QString::fromStdString(updater_engine::ResultText(result)), false);
    texts << UpdateProcessor::resultText(1, QString(), true);
    texts << QStringLiteral("Operation cancelled"); // the text of a stopped run (UpdateProcessor::stop)
    ASSERT_TRUE(texts.contains("Update source is not available"));
    for (const QString& text : texts) {
        const QString key = QString(text).replace(' ', '_');
        EXPECT_FALSE(table.text(key, "Results").isEmpty()) << qPrintable(key);
    }
    EXPECT_EQ(table.text("Update_source_is_not_available", "Results"), "Update source is not available");
}

} // namespace
