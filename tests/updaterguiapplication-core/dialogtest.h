// The fixture of the dialogs' tests in the test program's own process: the delivered string tables, a
// container with what the dialogs resolve (the container itself, the settings model, an update
// processor whose locator holds a real agreements record in a folder of the test's own, a
// configuration-file manager whose settings file is a copy of the delivered "updater.ini" in that
// folder, the widget binding) and the dialogs' rows. The dialogs read "license.txt" and "orv.txt" from
// the test program's folder, where the build puts the delivered ones.
#pragma once

#include "agreementslocator.h"
#include "dialogrows.h"

#include "view/agreementsrecord.h"
#include "view/guibinding.h"

#include "localization/localizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "settings/configurationfilemanager.h"
#include "settings/updaterconfigurationmodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

/// The settings file manager with the settings file of a test's own.
class TestConfigurationFileManager : public ConfigurationFileManager {
public:
    explicit TestConfigurationFileManager(QString path)
        : m_path(std::move(path)) {}
    QString settingsFilePath() override { return m_path; }

private:
    QString m_path;
};

/// Collects the addresses that QDesktopServices hands to it (the tests' desktop browser).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    /// Takes the addresses of these schemes while it lives.
    explicit UrlCatcher(QStringList schemes = {"http", "https", "file", "ftp", "mailto"})
        : m_schemes(std::move(schemes)) {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlCatcher() override {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QStringList m_schemes;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application font of the edition's run, so that the dialogs look as the user sees them.
        QFont font(QStringLiteral("Tahoma"), 12);
        font.setFamily(QStringLiteral("MS Shell Dlg 2"));
        font.setPixelSize(12);
        QApplication::setFont(font);
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(GUI_DATA_DIR "/updater.ini"), settingsFile()));
        QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
        localization = new LocalizationManager(
            LocalizationManagerParameters{QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"),
                                          folder.filePath("none.ini"), folder.filePath("none2.ini")});
        container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, QString());
        container.registerInstance<ILocalizationManager, LocalizationManager>(localization, QString());
        container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
            Lifestyle(LifestyleSingleton));
        container.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
        container.registerInstance<IConfigurationFileManager, TestConfigurationFileManager>(
            new TestConfigurationFileManager(settingsFile()), QString());
        registerAgreementAndAboutDialogs(container);
    }

    /// Registers the update processor: with a real record in dataFolder(), or with `record`.
    void registerProcessor(oru::IObject* record = nullptr) {
        container.registerInstance<IUpdateProcessor, AgreementsProcessor>(
            new AgreementsProcessor(dataFolder(), record), QString());
    }

    QString dataFolder() const { return folder.filePath("Data"); }
    QString settingsFile() const { return folder.filePath("updater.ini"); }

    /// The record as a fresh locator over dataFolder() reads it.
    AgreementsState storedAgreements() const { return AgreementsLocator(dataFolder()).state(); }

    /// Shows the window (offscreen) and waits until it is exposed.
    static void show(QWidget* window) {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    /// Clicks the box where a user does, on its indicator (the box is only clickable on its indicator
    /// and text, not over the rest of its width).
    static void clickCheckBox(QAbstractButton* box) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }

    /// Saves a grab of the window as <build>/screenshots/gui/<name>.png and returns its path.
    static QString saveScreenshot(QWidget* window, const QString& name) {
        QDir().mkpath(GUI_SCREENSHOT_DIR);
        const QString path = QStringLiteral(GUI_SCREENSHOT_DIR "/") + name + ".png";
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->grab().save(path, "PNG")) << qPrintable(path);
        return path;
    }

    QTemporaryDir folder;
    LocalizationManager* localization = nullptr; // the container's
    QPlimbContainer container;
};
