// The schedule presenter over the real dialog: the arguments, the working copy of its own, the model's
// schedule shown at every opening, Cancel, OK committing the shown values with one signal, a language
// change under "Weeks", the weekday message, and the last update of a run that ends while the dialog
// is open. Then the dialog through the main presenter: its button opens it, and OK saves the settings
// file and refreshes the schedule line.
#include "dialogfixture.h"

#include "presenter/shedulerpresenter.h"
#include "view/guibinding.h"
#include "view/shedulerview.h"

#include "common/argumentexception.h"
#include "settings/shedulersettings.h"

#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace dialog_test;

class ShedulerPresenterTest : public DialogTest {
protected:
    ShedulerSettings* schedule() { return model->shedulerSettings(); }

    /// Runs the dialog with the action in it (the action closes it).
    void runDialog(const std::function<void(ShedulerView*)>& action) {
        IShedulerPresenter* presenter = shedulerPresenter();
        whenModal([action](QWidget* modal) { action(qobject_cast<ShedulerView*>(modal)); });
        presenter->run();
    }

    void setModelSchedule() {
        schedule()->ShedulerType()->setValue(3);
        schedule()->PeriodValue()->setValue(12);
        schedule()->Time()->setValue(QTime(8, 30));
        schedule()->Monday()->setValue(false);
        schedule()->Tuesday()->setValue(true);
        schedule()->Friday()->setValue(true);
    }
};

TEST_F(ShedulerPresenterTest, NullArgumentsAreNamed) {
    compose();
    ShedulerView view(localization);
    GuiBinding binding;
    const struct {
        const char* name;
        bool view, model, binding, container;
    } cases[] = {{"view", false, true, true, true},
                 {"model", true, false, true, true},
                 {"guiBinding", true, true, false, true},
                 {"container", true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ShedulerPresenter presenter(c.view ? &view : nullptr, c.model ? model : nullptr,
                                        c.binding ? &binding : nullptr,
                                        c.container ? container.get() : nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const ArgumentException& e) {
            EXPECT_STREQ(e.what(), c.name);
        }
    }
    ShedulerPresenter presenter(&view, model, &binding, container.get());
    EXPECT_TRUE(view.isModal());
}

TEST_F(ShedulerPresenterTest, EveryOpeningShowsTheModelsScheduleAndCancelKeepsIt) {
    start();
    changeLanguage();
    setModelSchedule();
    QSignalSpy changed(shedulerPresenter(), SIGNAL(shedulerSettingsChanged()));
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        runDialog([](ShedulerView* view) {
            EXPECT_EQ(view->ui.ShedulerType->currentIndex(), 3);
            EXPECT_EQ(view->ui.PeriodValue->value(), 12);
            EXPECT_EQ(view->ui.Time->time(), QTime(8, 30));
            EXPECT_FALSE(view->ui.Monday->isChecked());
            EXPECT_TRUE(view->ui.Tuesday->isChecked());
            EXPECT_TRUE(view->ui.Friday->isChecked());
            EXPECT_TRUE(view->ui.timeWidget->isVisible());
            // Every field changed, then cancelled.
            view->ui.ShedulerType->setCurrentIndex(1);
            view->ui.PeriodValue->setValue(30);
            view->ui.Time->setTime(QTime(22, 0));
            for (QCheckBox* day : view->findChildren<QCheckBox*>())
                day->setChecked(!day->isChecked());
            view->ui.Cancel->click();
        });
        EXPECT_EQ(schedule()->ShedulerType()->variant(), 3);
        EXPECT_EQ(schedule()->PeriodValue()->variant(), 12);
        EXPECT_EQ(schedule()->Time()->variant(), QTime(8, 30));
        EXPECT_EQ(schedule()->Monday()->variant(), false);
    }
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ShedulerPresenterTest, TheWorkingCopyIsTheDialogsOwn) {
    start();
    changeLanguage();
    runDialog([this](ShedulerView* view) {
        view->ui.PeriodValue->setValue(7);
        EXPECT_NE(schedule()->PeriodValue()->variant(), 7); // the model is not touched while it is open
        view->ui.Cancel->click();
    });
}

TEST_F(ShedulerPresenterTest, OkCommitsTheShownValuesWithOneSignal) {
    start();
    changeLanguage();
    QSignalSpy changed(shedulerPresenter(), SIGNAL(shedulerSettingsChanged()));
    runDialog([](ShedulerView* view) {
        view->ui.ShedulerType->setCurrentIndex(4);
        view->ui.Time->setTime(QTime(18, 45));
        view->ui.Wednesday->setChecked(true);
        view->ui.Monday->setChecked(false);
        view->ui.Ok->click();
    });
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(schedule()->ShedulerType()->variant(), 4);
    EXPECT_EQ(schedule()->Time()->variant(), QTime(18, 45));
    EXPECT_EQ(schedule()->Wednesday()->variant(), true);
    EXPECT_EQ(schedule()->Monday()->variant(), false);

    // The factory schedule is accepted unchanged, and still announced.
    runDialog([](ShedulerView* view) { view->ui.Ok->click(); });
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(schedule()->ShedulerType()->variant(), 4);
}

TEST_F(ShedulerPresenterTest, NoWeekdayKeepsTheDialogOpenUntilOneIsTicked) {
    start();
    changeLanguage();
    QSignalSpy changed(shedulerPresenter(), SIGNAL(shedulerSettingsChanged()));
    QString message;
    runDialog([&](ShedulerView* view) {
        view->ui.ShedulerType->setCurrentIndex(1);
        for (QCheckBox* day : view->findChildren<QCheckBox*>())
            day->setChecked(false);
        whenModal([&](QWidget* box) { closeMessage(box, &message); }, view);
        view->ui.Ok->click();
        EXPECT_TRUE(view->isVisible());
        EXPECT_EQ(changed.count(), 0);
        view->ui.ShedulerType->setCurrentIndex(4);
        view->ui.Saturday->setChecked(true);
        view->ui.ShedulerType->setCurrentIndex(1);
        view->ui.Ok->click();
    });
    EXPECT_EQ(message, localization->translate("PleaseSelectDayOfWeek", ""));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(schedule()->ShedulerType()->variant(), 1);
    EXPECT_EQ(schedule()->Saturday()->variant(), true);
}

TEST_F(ShedulerPresenterTest, ALanguageChangeUnderWeeksKeepsTheType) {
    start();
    changeLanguage();
    runDialog([this](ShedulerView* view) {
        view->ui.ShedulerType->setCurrentIndex(4);
        changeLanguage();
        EXPECT_EQ(view->ui.ShedulerType->currentIndex(), 4);
        EXPECT_TRUE(view->ui.weekdaysWidget->isVisible());
        view->ui.Ok->click();
    });
    EXPECT_EQ(schedule()->ShedulerType()->variant(), 4);
    // The presenter passes the change on to its view.
    shedulerView()->ui.ShedulerType->setCurrentIndex(2);
    ASSERT_TRUE(QMetaObject::invokeMethod(shedulerPresenter(), "languageChanged"));
    EXPECT_EQ(shedulerView()->ui.ShedulerType->currentIndex(), 2);
    EXPECT_EQ(shedulerView()->windowTitle(),
              localization->translate("ShedulerConfigurationParametersWindowTitle", ""));
}

// A run that ends while the dialog is open writes its end time into the model; OK keeps it, with the
// edited values (copying the whole working copy back would restore the time of the opening).
TEST_F(ShedulerPresenterTest, ARunEndingWhileTheDialogIsOpenKeepsItsLastUpdate) {
    start();
    changeLanguage();
    const QDateTime opened(QDate(2024, 3, 15), QTime(9, 0));
    const QDateTime finished(QDate(2024, 3, 15), QTime(11, 30));
    schedule()->LastUpdate()->setValue(opened);
    schedule()->UseTime()->setValue(true);
    runDialog([&](ShedulerView* view) {
        schedule()->LastUpdate()->setValue(finished);
        schedule()->UseTime()->setValue(false);
        view->ui.ShedulerType->setCurrentIndex(2);
        view->ui.PeriodValue->setValue(6);
        view->ui.Ok->click();
    });
    EXPECT_EQ(schedule()->LastUpdate()->variant(), finished);
    EXPECT_EQ(schedule()->UseTime()->variant(), false);
    EXPECT_EQ(schedule()->ShedulerType()->variant(), 2);
    EXPECT_EQ(schedule()->PeriodValue()->variant(), 6);
}

// The dialog through the main presenter, as the application builds it.
class ShedulerThroughMainPresenterTest : public presenter_test::PresenterTest {};

TEST_F(ShedulerThroughMainPresenterTest, ItsButtonOpensTheDialogAndOkSavesAndRefreshes) {
    compose([](QPlimbContainer& c) {
        c.registerType<ShedulerSettings>();
        c.registerType<ShedulerView>(Tag(QStringLiteral("shedulerView")));
        c.registerType<IShedulerPresenter, ShedulerPresenter>();
    });
    start();
    ASSERT_NE(window(), nullptr);
    bool opened = false;
    whenModal([&](QWidget* modal) {
        auto* view = qobject_cast<ShedulerView*>(modal);
        ASSERT_NE(view, nullptr);
        opened = true;
        EXPECT_EQ(view->ui.ShedulerType->count(), 5); // filled by the main window's start
        view->ui.ShedulerType->setCurrentIndex(2);
        view->ui.PeriodValue->setValue(5);
        // The run ends meanwhile: the processor reports its result.
        processor()->emitFinished(QStringLiteral("All_files_are_up-to-date"));
        view->ui.Ok->click();
    });
    window()->ui.ButtonScheduler->click();
    EXPECT_TRUE(opened);
    EXPECT_EQ(model->shedulerSettings()->ShedulerType()->variant(), 2);
    EXPECT_EQ(savedValue("ShedulerSettings/ShedulerType").toInt(), 2);
    EXPECT_EQ(savedValue("ShedulerSettings/PeriodValue").toInt(), 5);
    EXPECT_EQ(savedValue("AdditionalSettings/ReturnCodeDesc").toString(), "All_files_are_up-to-date");
    EXPECT_EQ(window()->ui.ShedulerState->text(), "Every 5 hours");
}

} // namespace
