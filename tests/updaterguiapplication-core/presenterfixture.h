// The main presenter among real and fake neighbours, in-process: the real settings model, catalogue
// file and loader (the installation's sample catalogue), update-object manager, scheduler, defaults,
// settings-file manager (over a settings file of the test's own), string tables (the installation's
// tables, with the texts a test overrides), main window and tray icon view; fakes for the dialog
// presenters, the update processor with a service locator that holds a fake agreements record, the
// reports manager and the updatable-configuration manager (presenterfakes.h).
#pragma once

#include "presenterfakes.h"

#include "presenter/iupdaterapplicationpresenter.h"
#include "presenter/updaterapplicationpresenter.h"
#include "view/guibinding.h"
#include "view/itrayiconview.h"
#include "view/updaterview.h"

#include "../application-core/fakeclock.h"
#include "configuration/iupdaterconfigurationfile.h"
#include "configuration/iupdaterconfigurationloader.h"
#include "configuration/ixmlparser.h"
#include "configuration/updaterconfigurationfile.h"
#include "configuration/updaterconfigurationloader.h"
#include "configuration/xmlparser.h"
#include "localization/localizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "scheduler/updatessheduler.h"
#include "settings/defaultsettings.h"
#include "settings/iconfigurationfilemanager.h"
#include "settings/updaterconfigurationmodel.h"
#include "updateobjects/updateobjectmanager.h"
#include "util/service_locator_impl.h"
#include "util/service_registration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Readable values in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QDateTime& dateTime, std::ostream* out) {
    *out << dateTime.toString(Qt::ISODateWithMs).toStdString();
}

namespace presenter_test {

constexpr oru::clsid_t agreementsClass = 0xadf6687e;

/// The installation's UI table with the given keys' values replaced (or added).
inline QByteArray uiTable(const QMap<QString, QString>& overrides) {
    QFile source(QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'));
    QMap<QString, QString> missing = overrides;
    for (QString& line : lines) {
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        const QString key = line.left(equals);
        if (overrides.contains(key)) {
            line = key + QLatin1Char('=') + overrides.value(key);
            missing.remove(key);
        }
    }
    for (auto entry = missing.cbegin(); entry != missing.cend(); ++entry)
        lines.append(entry.key() + QLatin1Char('=') + entry.value());
    return lines.join(QLatin1Char('\n')).toUtf8();
}

inline void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    file.write(content);
}

class PresenterTest : public ::testing::Test {
protected:
    using Registration = std::function<void(QPlimbContainer&)>;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        callLog().clear();
        writeFile(folder.filePath("locale_ui.ini"), uiTable(texts));
        ASSERT_TRUE(QFile::copy(GUI_DATA_DIR "/locale_products.ini", folder.filePath("locale_products.ini")));
        ASSERT_TRUE(QFile::copy(GUI_DATA_DIR "/updater.xml", folder.filePath("updater.xml")));
        settingsFile = folder.filePath("updater.ini");
        TestConfigurationFileManager::path = settingsFile;

        agreements = oru::Object<FakeAgreements>::New(nullptr);
        FakeAgreements::current = agreements;
        ASSERT_EQ(oru_helpers::AddServices(&locator, agreementsClass, ids({IReplivoAgreements::IID}),
                                           static_cast<IReplivoAgreements*>(agreements)),
                  0);
        FakeUpdateProcessor::locator = &locator;
    }

    void TearDown() override {
        presenter.reset();
        container.reset();
        FakeAgreements::current = nullptr;
        agreements->Release();
    }

    static oru::types::vector_t<std::uint32_t> ids(std::initializer_list<std::uint32_t> list) {
        oru::types::vector_t<std::uint32_t> out;
        for (std::uint32_t id : list)
            out.push_back(id);
        return out;
    }

    /// Fills the container; `replace` registrations are made first (a registration under the same
    /// name without a tag is then preferred by the presenter's "*" lookups).
    void compose(const Registration& replace = {}) {
        container = std::make_unique<QPlimbContainer>();
        QPlimbContainer& c = *container;
        if (replace)
            replace(c);
        c.registerInstance<QPlimbContainer, QPlimbContainer>(&c, QStringLiteral("self"));
        c.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(Lifestyle(LifestyleSingleton));
        c.registerType<IXmlParser, XmlParser>();
        c.registerType<IUpdaterConfigurationLoader, UpdaterConfigurationLoader>();
        c.registerInstance<IUpdaterConfigurationFile, UpdaterConfigurationFile>(
            new UpdaterConfigurationFile(folder.filePath("updater.xml")), QString());
        c.registerType<IUpdateObjectManager, UpdateObjectManager>();
        c.registerType<ITrayIconView, RecordingTrayIconView>(Tag(QStringLiteral("test")));
        c.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
        c.registerType<UpdaterView>(Tag(QStringLiteral("updaterView")));
        c.registerType<IUpdaterApplicationPresenter, UpdaterApplicationPresenter>(
            Tag(QStringLiteral("updaterApplicationPresenter")));
        c.registerType<IShedulerPresenter, FakeShedulerPresenter>(Tag(QStringLiteral("test")));
        c.registerType<IApplicationsPresenter, FakeApplicationsPresenter>();
        c.registerType<ISettingsPresenter, FakeSettingsPresenter>();
        c.registerType<IReportPresenter, FakeReportPresenter>();
        c.registerType<IAboutPresenter, FakeAboutPresenter>();
        c.registerType<IEulaPresenter, FakeEulaPresenter>();
        c.registerType<IOrvPresenter, FakeOrvPresenter>();
        c.registerType<IUpdatesSheduler, UpdatesSheduler>(Lifestyle(LifestyleSingleton));
        c.registerType<IUpdateProcessor, FakeUpdateProcessor>(Tag(QStringLiteral("test")),
                                                              Lifestyle(LifestyleSingleton));
        c.registerType<IConfigurationFileManager, TestConfigurationFileManager>();
        reports = new RecordingReportsManager;
        c.registerInstance<IReportsManager, RecordingReportsManager>(reports, QString());
        const QString ui = uiFileMissing ? folder.filePath("none.ini") : folder.filePath("locale_ui.ini");
        localization = new LocalizationManager(LocalizationManagerParameters{
            ui, folder.filePath("locale_products.ini"), folder.filePath("Bases/locale_products.ini")});
        c.registerInstance<ILocalizationManager, LocalizationManager>(localization, QString());
        configManager = new FakeUpdatableConfigManager;
        c.registerInstance<IUpdatableConfigManager, FakeUpdatableConfigManager>(configManager, QString());
        c.registerInstance<IDefaultSettings, DefaultSettings>(new DefaultSettings, QString());

        model = c.resolve<IUpdaterConfigurationModel>(QStringLiteral("*"));
        QPlimbPointer<IUpdaterConfigurationLoader> loader(&c, QStringLiteral("*"));
        loader->load(model);
    }

    /// The presenter as the application resolves it (composes first when nothing is composed yet).
    void construct() {
        if (!container)
            compose();
        presenter.emplace(container.get(), QStringLiteral("*"));
        ASSERT_FALSE(presenter->isNull());
        concrete()->setClock(&clock);
    }

    /// compose() and construct(), then the presenter's run().
    void start() {
        construct();
        (*presenter)->run();
    }

    UpdaterApplicationPresenter* concrete() {
        return static_cast<UpdaterApplicationPresenter*>(presenter->data());
    }

    /// A slot of the presenter by name (most are protected).
    void invoke(const char* slot) {
        ASSERT_TRUE(QMetaObject::invokeMethod(presenter->data(), slot, Qt::DirectConnection)) << slot;
    }

    static UpdaterView* window() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* view = qobject_cast<UpdaterView*>(widget))
                return view;
        }
        return nullptr;
    }

    static FakeUpdateProcessor* processor() { return FakeUpdateProcessor::current; }
    static RecordingTrayIconView* tray() { return RecordingTrayIconView::current; }

    /// The settings file's value of the group and key.
    QVariant savedValue(const QString& key) const {
        QSettings settings(settingsFile, QSettings::IniFormat);
        return settings.value(key);
    }

    /// Texts that replace the installation's (set before SetUp runs, in the test's constructor).
    QMap<QString, QString> texts;
    bool uiFileMissing = false;

    QTemporaryDir folder;
    QString settingsFile;
    oru::AutoObject<oru_helpers::SLocImpl> locator;
    oru::Object<FakeAgreements>* agreements = nullptr;
    std::unique_ptr<QPlimbContainer> container;
    std::optional<QPlimbPointer<IUpdaterApplicationPresenter>> presenter;
    IUpdaterConfigurationModel* model = nullptr;
    RecordingReportsManager* reports = nullptr;
    LocalizationManager* localization = nullptr;
    FakeUpdatableConfigManager* configManager = nullptr;
    FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(11, 5))}; // a Friday
};

} // namespace presenter_test
