// The fixture of the dialogs' tests in the test program's own process: the delivered string tables, a
// container with what the dialogs resolve (the container itself, the settings model, an update
// processor whose locator holds a real agreements record in a folder of the test's own, a
// configuration-file manager whose settings file is a copy of the delivered "updater.ini" in that
// folder, the widget binding) and the dialogs' own rows. The dialogs read "license.txt" and "orv.txt"
// from the test program's folder, where the build puts the delivered ones. The application font is the
// edition's, so the dialogs look as the user sees them.
#pragma once

#include "agreementslocator.h"
#include "presenterfakes.h"
#include "screenshot.h"
#include "urlcatcher.h"

#include "composition/composeapplication.h"
#include "presenter/aboutpresenter.h"
#include "presenter/eulapresenter.h"
#include "presenter/orvpresenter.h"
#include "view/aboutview.h"
#include "view/agreementsrecord.h"
#include "view/eulaview.h"
#include "view/guibinding.h"
#include "view/orvview.h"

#include "localization/localizationmanager.h"
#include "qplimbcontainer.h"
#include "qplimbpointer.h"
#include "rtl/exceptions.h"
#include "rtl/text_conversion.h"
#include "settings/updaterconfigurationmodel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

/// The tests' desktop browser: takes the addresses of these schemes that QDesktopServices would open,
/// while it lives.
class CaughtLinks {
public:
    explicit CaughtLinks(QStringList schemes = {"http", "https", "file", "ftp", "mailto"})
        : m_schemes(std::move(schemes)) {
        for (const QString& scheme : m_schemes)
            QDesktopServices::setUrlHandler(scheme, &m_catcher, "open");
    }
    ~CaughtLinks() {
        for (const QString& scheme : m_schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    const QList<QUrl>& urls() const { return m_catcher.urls; }

private:
    QStringList m_schemes;
    UrlCatcher m_catcher;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFont font(QStringLiteral("Tahoma"), 12);
        font.setFamily(QStringLiteral("MS Shell Dlg 2"));
        font.setPixelSize(12);
        QApplication::setFont(font);

        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir().mkpath(dataFolder()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(GUI_DATA_DIR "/updater.ini"), settingsFile()));
        QFile::setPermissions(settingsFile(), QFile::ReadOwner | QFile::WriteOwner);
        TestConfigurationFileManager::path = settingsFile();
        localization = new LocalizationManager(
            LocalizationManagerParameters{QStringLiteral(GUI_DATA_DIR "/locale_ui.ini"),
                                          folder.filePath("none.ini"), folder.filePath("none2.ini")});
        container.registerInstance<QPlimbContainer, QPlimbContainer>(&container, QString());
        container.registerInstance<ILocalizationManager, LocalizationManager>(localization, QString());
        container.registerType<IUpdaterConfigurationModel, UpdaterConfigurationModel>(
            Lifestyle(LifestyleSingleton));
        container.registerType<GuiBinding>(Tag(QStringLiteral("guiBinding")));
        container.registerType<IConfigurationFileManager, TestConfigurationFileManager>();
        registerAboutAndAgreementDialogs(container);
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

    /// A container for one failing step: the container itself and an update processor whose record
    /// notes its setters' calls in `calls` and fails the one named `failing`, or (with a null `failing`)
    /// a processor without a service locator.
    std::unique_ptr<QPlimbContainer> failingContainer(std::vector<std::string>* calls, const char* failing) {
        auto failingOne = std::make_unique<QPlimbContainer>();
        failingOne->registerInstance<QPlimbContainer, QPlimbContainer>(failingOne.get(), QString());
        if (failing) {
            auto* record = RecordingAgreements::New(nullptr, calls, failing);
            failingOne->registerInstance<IUpdateProcessor, AgreementsProcessor>(
                new AgreementsProcessor(dataFolder(), record), QString());
            record->Release();
        } else {
            failingOne->registerInstance<IUpdateProcessor, StubUpdateProcessor>(new StubUpdateProcessor,
                                                                                QString());
        }
        return failingOne;
    }

    /// Runs `step`, which must raise oru::SystemException from `source` with `message` and `code`.
    template <class Step>
    static void expectSystemException(Step step, const char* source, const char* message,
                                      oru::ResultCode code) {
        try {
            step();
            ADD_FAILURE() << "no exception";
        } catch (const oru::SystemException& e) {
            oru::string_t text;
            oru::AppendUtf8(text, e.Message().data(), e.Message().size());
            EXPECT_STREQ(e.File(), source);
            EXPECT_GT(e.Line(), 0);
            EXPECT_EQ(std::string(text.data(), text.size()), message);
            EXPECT_EQ(e.Code(), code);
        }
    }

    /// The registry holds exactly `keys` (in their order), each mapped to the window's widget of that
    /// name, which shows the delivered table's text for it; the browser's key has no text of the tables.
    void expectRegisteredTexts(const View& view, QWidget* window, const QStringList& keys,
                               const QString& browserKey = QString()) const {
        EXPECT_EQ(view.registeredWidgets().keys(), keys);
        for (const QString& key : keys) {
            QWidget* widget = view.registeredWidgets().value(key);
            EXPECT_EQ(widget, window->findChild<QWidget*>(key)) << qPrintable(key);
            if (key == browserKey)
                continue;
            const QString text = localization->text(key, QString());
            EXPECT_FALSE(text.isEmpty()) << qPrintable(key);
            EXPECT_EQ(widget->property("text").toString(), text) << qPrintable(key);
        }
    }

    struct Placed {
        const char* name;
        QRect geometry;
    };
    /// Each named widget of the window has its geometry.
    static void expectGeometries(QWidget* window, std::initializer_list<Placed> widgets) {
        for (const Placed& widget : widgets) {
            QWidget* found = window->findChild<QWidget*>(QString::fromLatin1(widget.name));
            ASSERT_NE(found, nullptr) << widget.name;
            EXPECT_EQ(found->geometry(), widget.geometry) << widget.name;
        }
    }

    /// Shows the window (offscreen) and waits until it is exposed.
    static void show(QWidget* window) {
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    /// Clicks the box where a user does, on its indicator (a box takes clicks on its indicator and text
    /// only, not over the rest of its width).
    static void clickCheckBox(QAbstractButton* box) {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }

    QTemporaryDir folder;
    LocalizationManager* localization = nullptr; // the container's
    QPlimbContainer container;
};
