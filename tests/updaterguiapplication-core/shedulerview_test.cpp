// The schedule dialog's form and view: the widgets as designed with their design texts, the thirteen
// registry keys, the rows, range and unit of each schedule type, the period's bounds, the type items
// filled and kept by a language change, the design texts kept where the tables have none, the weekday
// message of OK, Cancel, and the dialog on screen in each type.
#include "dialogfixture.h"
#include "formwidgets.h"
#include "screenshot.h"

#include "view/shedulerview.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace dialog_test;

// Drives the schedule dialog by itself, with no presenter: each test changes its widgets through
// view->ui and reads back rows, ranges, texts or the dialog's result. SetUp gives every test a
// fresh view on the fixture's localization manager, and a test that needs other texts or another
// manager builds a new view after changing them. The type list is empty until a language change
// fills it, so tests that select a type call changeLanguage() first. Opening the dialog or its
// message box blocks, so the action to run inside is queued with whenModal() beforehand.
class ShedulerViewTest : public DialogTest {
protected:
    // The view comes last because it is given the localization pointer as it stands at that
    // moment. A test that sets other texts must therefore call compose() again and build the view
    // again, in that order.
    void SetUp() override {
        DialogTest::SetUp();
        compose();
        view = std::make_unique<ShedulerView>(localization);
    }
    // The view goes first, since it may have been built on the manager in bare or on the fixture's
    // own; both managers have to outlive it.
    void ReleaseHeld() override {
        view.reset();
        bare.reset();
        DialogTest::ReleaseHeld();
    }

    // The unit label's text starts with a space, so the expected text needs one too.
    QString unit(const char* key) { return " " + localization->translate(key, "Sheduler"); }

    // Runs from Monday to Sunday. The short name test pairs these boxes by index with its lists of
    // names, so the order must not change.
    QList<QCheckBox*> weekdays() const {
        return {view->ui.Monday, view->ui.Tuesday,  view->ui.Wednesday, view->ui.Thursday,
                view->ui.Friday, view->ui.Saturday, view->ui.Sunday};
    }

    std::unique_ptr<ShedulerView> view;
    // Held here and not as a local of the one test that fills it: a local would be destroyed at
    // the end of the test body, while the view built on it lives until ReleaseHeld().
    std::unique_ptr<LocalizationManager> bare;
};

// Each row gives object name, class, name of the parent, geometry within that parent and design
// text. The text is null for widgets that have none, and the rectangle is empty for the two
// buttons, whose places come from a layout and not from the form.
const FormWidget formWidgets[] = {
    {"frame", "QFrame", "Shedule", QRect(10, 10, 391, 121), nullptr},
    {"SheduleLabel", "QLabel", "frame", QRect(8, 5, 141, 16), "Shedule:"},
    {"ShedulerType", "QComboBox", "frame", QRect(10, 26, 201, 22), nullptr},
    {"periodWidget", "QWidget", "frame", QRect(10, 56, 211, 31), nullptr},
    {"unitLabel", "QLabel", "periodWidget", QRect(-4, 0, 141, 20), "hours"},
    {"PeriodValue", "QSpinBox", "periodWidget", QRect(155, 0, 50, 22), nullptr},
    {"timeWidget", "QWidget", "frame", QRect(10, 86, 211, 31), nullptr},
    {"Time", "QTimeEdit", "timeWidget", QRect(0, 0, 118, 22), nullptr},
    {"weekdaysWidget", "QWidget", "frame", QRect(10, 60, 351, 31), nullptr},
    {"Monday", "QCheckBox", "weekdaysWidget", QRect(0, 0, 51, 18), "Mon"},
    {"Tuesday", "QCheckBox", "weekdaysWidget", QRect(50, 0, 51, 18), "Tue"},
    {"Wednesday", "QCheckBox", "weekdaysWidget", QRect(100, 0, 61, 18), "Wed"},
    {"Thursday", "QCheckBox", "weekdaysWidget", QRect(150, 0, 51, 18), "Thu"},
    {"Friday", "QCheckBox", "weekdaysWidget", QRect(200, 0, 61, 18), "Fri"},
    {"Saturday", "QCheckBox", "weekdaysWidget", QRect(250, 0, 51, 18), "Sat"},
    {"Sunday", "QCheckBox", "weekdaysWidget", QRect(300, 0, 51, 18), "Sun"},
    {"Background", "QFrame", "Shedule", QRect(0, 0, 411, 171), nullptr},
    {"Footer", "QWidget", "Background", QRect(0, 131, 411, 40), nullptr},
    {"line", "QFrame", "Footer", QRect(0, 0, 410, 3), nullptr},
    {"horizontalLayoutWidget", "QWidget", "Footer", QRect(0, 0, 411, 41), nullptr},
    {"Ok", "QPushButton", "horizontalLayoutWidget", QRect(), "OK"},
    {"Cancel", "QPushButton", "horizontalLayoutWidget", QRect(), "Cancell"},
};

// No language change is sent here, so texts and limits are still those of the form. The period's
// maximum of 24, for instance, is one that no schedule type uses.
TEST_F(ShedulerViewTest, FormHasTheDesignedWidgetsAndDesignTexts) {
    EXPECT_EQ(view->objectName(), "Shedule");
    expectFormWidgets(view.get(), formWidgets);
    EXPECT_EQ(view->size(), QSize(410, 170));
    // Equal minimum and maximum sizes keep the user from resizing the dialog.
    EXPECT_EQ(view->minimumSize(), QSize(410, 170));
    EXPECT_EQ(view->maximumSize(), QSize(410, 170));
    EXPECT_EQ(view->windowTitle(), "Sheduling");
    EXPECT_EQ(view->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(view->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_FALSE(view->windowIcon().isNull());
    // One pixel more than the dialog in both directions, so the panel covers it up to the right
    // and bottom edges.
    EXPECT_EQ(view->ui.Background->size(), QSize(411, 171));
    EXPECT_EQ(view->ui.Background->minimumSize(), QSize(411, 171));
    EXPECT_EQ(view->ui.PeriodValue->minimum(), 1);
    EXPECT_EQ(view->ui.PeriodValue->maximum(), 24);
    EXPECT_TRUE(view->ui.Time->calendarPopup());
    EXPECT_EQ(view->ui.ShedulerType->count(), 0); // filled by the first language change
    EXPECT_EQ(view->ui.Ok->minimumSize(), QSize(100, 23));
    EXPECT_EQ(view->ui.horizontalLayout->spacing(), 0);
    // The content lies above the white panel.
    const QObjectList children = view->children();
    // Sibling widgets are stacked in the order of children(), the later ones on top. With the
    // order reversed the panel would cover the frame and every row in it.
    EXPECT_LT(children.indexOf(view->ui.Background), children.indexOf(view->ui.frame));
}

TEST_F(ShedulerViewTest, RegistersTheThirteenKeys) {
    const QMap<QString, QWidget*> registry = view->registeredWidgets();
    const QStringList keys = {"PeriodValue", "Ok",       "Cancel",  "ShedulerType", "SheduleLabel",
                              "Time",        "Monday",   "Tuesday", "Wednesday",    "Thursday",
                              "Friday",      "Saturday", "Sunday"};
    // Together with the lookups below, the equal size proves the set exact: a fourteenth
    // registered widget fails here, a missing one fails in the loop.
    EXPECT_EQ(registry.size(), keys.size());
    for (const QString& key : keys) {
        // Stops the test before the next line would dereference a null pointer.
        ASSERT_NE(registry.value(key), nullptr) << qPrintable(key);
        EXPECT_EQ(registry.value(key)->objectName(), key);
    }
}

TEST_F(ShedulerViewTest, EachTypeShowsItsRowsRangeAndUnit) {
    changeLanguage();
    // The order of the rows matters. Type 4 comes right after type 3, so its maximum of 59 shows
    // that a type without a period row drops the 365 left by the days. Index -1 is the combo box
    // with nothing selected.
    const struct {
        int type;
        bool period, time, weekdays;
        int maximum;
        const char* unitKey;
    } types[] = {{1, true, false, false, 59, "unitMinutes"}, {2, true, false, false, 23, "unitHours"},
                 {3, true, true, false, 365, "unitDays"},    {4, false, true, true, 59, ""},
                 {0, false, false, false, 59, ""},           {-1, false, false, false, 59, ""}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        view->ui.ShedulerType->setCurrentIndex(t.type);
        // The dialog is not shown in this test, so isVisible() would be false for every row;
        // isVisibleTo() tells whether the row would appear if the dialog were.
        EXPECT_EQ(view->ui.periodWidget->isVisibleTo(view.get()), t.period);
        EXPECT_EQ(view->ui.timeWidget->isVisibleTo(view.get()), t.time);
        EXPECT_EQ(view->ui.weekdaysWidget->isVisibleTo(view.get()), t.weekdays);
        EXPECT_EQ(view->ui.PeriodValue->maximum(), t.maximum);
        EXPECT_EQ(view->ui.PeriodValue->minimum(), 1);
        EXPECT_EQ(view->ui.unitLabel->text(), unit(t.unitKey));
    }
    // An index beyond the table counts as "no automatic start".
    ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "sheduleTypeChanged", Q_ARG(int, 9)));
    // The slot was called by name because a combo box of five items cannot be brought to index 9
    // by selecting it.
    EXPECT_FALSE(view->ui.periodWidget->isVisibleTo(view.get()));
    EXPECT_EQ(view->ui.unitLabel->text(), " ");
}

TEST_F(ShedulerViewTest, ThePeriodFollowsTheTypesMaximumAndNeverGoesBelowOne) {
    changeLanguage();
    view->ui.ShedulerType->setCurrentIndex(3);
    view->ui.PeriodValue->setValue(200);
    EXPECT_EQ(view->ui.PeriodValue->value(), 200);
    // Lowering a spin box's maximum pulls its value down with it: the 200 days become 23 hours.
    view->ui.ShedulerType->setCurrentIndex(2);
    EXPECT_EQ(view->ui.PeriodValue->value(), 23);
    view->ui.ShedulerType->setCurrentIndex(1);
    // Here the maximum is already 59, so it is the new value that gets cut, from 100 to 59.
    view->ui.PeriodValue->setValue(100);
    EXPECT_EQ(view->ui.PeriodValue->value(), 59);
    view->ui.ShedulerType->setCurrentIndex(3);
    view->ui.PeriodValue->setValue(365);
    EXPECT_EQ(view->ui.PeriodValue->value(), 365);
    view->ui.PeriodValue->setValue(0);
    EXPECT_EQ(view->ui.PeriodValue->value(), 1);
    view->ui.PeriodValue->setFocus();
    // The arrow key steps the value instead of setting it. At the minimum it must stay at 1; a box
    // that wraps round would jump to 365.
    QTest::keyClick(view->ui.PeriodValue, Qt::Key_Down);
    EXPECT_EQ(view->ui.PeriodValue->value(), 1);
}

TEST_F(ShedulerViewTest, ALanguageChangeRefillsTheItemsAndKeepsTheType) {
    // The first key carries the "Sheduler" scope before a colon, the second has none. Both must be
    // set before compose().
    texts = {{"Sheduler:Weeks", "Weekly"}, {"ShedulerConfigurationParametersWindowTitle", "When to mirror"}};
    compose();
    view = std::make_unique<ShedulerView>(localization);
    changeLanguage();
    QStringList items;
    for (int i = 0; i < view->ui.ShedulerType->count(); ++i)
        items << view->ui.ShedulerType->itemText(i);
    const char* keys[] = {"Manually", "Minutes", "Hours", "Days"};
    QStringList expected;
    for (const char* key : keys)
        expected << localization->translate(key, "Sheduler");
    // Written out instead of translated, so that the test proves the replaced text reaches the
    // list.
    expected << "Weekly";
    EXPECT_EQ(items, expected);
    EXPECT_EQ(view->windowTitle(), "When to mirror");

    view->ui.ShedulerType->setCurrentIndex(4);
    // Watches the second language change only, which refills the list while "Weekly" is selected.
    QSignalSpy changed(view->ui.ShedulerType, SIGNAL(currentIndexChanged(int)));
    changeLanguage();
    EXPECT_EQ(view->ui.ShedulerType->count(), 5);
    EXPECT_EQ(view->ui.ShedulerType->currentIndex(), 4);
    EXPECT_EQ(view->ui.ShedulerType->currentText(), "Weekly");
    EXPECT_TRUE(view->ui.weekdaysWidget->isVisibleTo(view.get()));
    ASSERT_FALSE(changed.isEmpty());
    // Refilling may report other indexes on the way. The last one reported has to be 4, or
    // listeners would be left with the rows of another type.
    EXPECT_EQ(changed.last().at(0).toInt(), 4);
}

TEST_F(ShedulerViewTest, WeekdayNamesTooWideForTheirBoxesGiveWayToTheShortNames) {
    changeLanguage();
    // The installation names the days in full (for the main window's schedule line).
    ASSERT_EQ(localization->text("Monday", ""), "Monday");
    // The same texts as in the form: a name that does not fit leaves the design text in place and
    // moves to the tooltip.
    const QStringList shortNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const QStringList fullNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                   "Friday", "Saturday", "Sunday"};
    for (int i = 0; i < 7; ++i) {
        QCheckBox* day = weekdays().at(i);
        EXPECT_EQ(day->text(), shortNames.at(i));
        EXPECT_EQ(day->toolTip(), fullNames.at(i));
        // The size hint includes the tick box itself, so this proves the short name is not cut
        // off, for example within the 51 pixels of Monday.
        EXPECT_LE(day->sizeHint().width(), day->width()) << day->objectName().toStdString();
    }
}

TEST_F(ShedulerViewTest, WeekdayNamesThatFitStay) {
    texts = {{"Monday", "Mo"}, {"Tuesday", "Tu"},  {"Wednesday", "We"}, {"Thursday", "Th"},
             {"Friday", "Fr"}, {"Saturday", "Sa"}, {"Sunday", "Su"}};
    compose();
    view = std::make_unique<ShedulerView>(localization);
    changeLanguage();
    EXPECT_EQ(view->ui.Monday->text(), "Mo");
    EXPECT_EQ(view->ui.Sunday->text(), "Su");
    // A tooltip is set only when the name was too wide for the label, so it stays empty here.
    EXPECT_EQ(view->ui.Monday->toolTip(), "");
}

TEST_F(ShedulerViewTest, KeysWithoutATextKeepTheDesignTexts) {
    // The table holds no texts at all, only the language, and the other two paths name files this
    // test does not create.
    presenter_test::writeFile(tables.filePath("bare.ini"), "Localization=en\n");
    bare = std::make_unique<LocalizationManager>(LocalizationManagerParameters{
        tables.filePath("bare.ini"), tables.filePath("none.ini"), tables.filePath("none2.ini")});
    view = std::make_unique<ShedulerView>(bare.get());
    // Sent by this manager itself, since the view was built on it and not on the fixture's.
    emit bare->languageChanged();
    EXPECT_EQ(view->ui.Monday->text(), "Mon");
    EXPECT_EQ(view->ui.Sunday->text(), "Sun");
    EXPECT_EQ(view->ui.Ok->text(), "OK");
    EXPECT_EQ(view->ui.Cancel->text(), "Cancell");
    EXPECT_EQ(view->ui.SheduleLabel->text(), "Shedule:");
    // The items and the title fall back to their keys.
    EXPECT_EQ(view->ui.ShedulerType->itemText(0), "Manually");
    // The items have no design text to keep, because the form leaves the list empty.
    EXPECT_EQ(view->ui.ShedulerType->itemText(4), "Weeks");
    EXPECT_EQ(view->windowTitle(), "ShedulerConfigurationParametersWindowTitle");
}

TEST_F(ShedulerViewTest, OkWithoutAWeekdaySaysSoWhateverTheType) {
    changeLanguage();
    for (QCheckBox* day : weekdays())
        day->setChecked(false);
    // Of these only type 4 shows the weekday row, so the message has to come even while the boxes
    // are hidden.
    for (int type : {1, 4, 0}) {
        SCOPED_TRACE(type);
        view->ui.ShedulerType->setCurrentIndex(type);
        QString text;
        int messages = 0;
        whenModal([&](QWidget* modal) {
            EXPECT_EQ(modal, view.get());
            // Queued before OK is clicked: the click does not return until the message box is
            // closed.
            whenModal(
                [&](QWidget* box) {
                    ++messages;
                    auto* message = qobject_cast<QMessageBox*>(box);
                    ASSERT_NE(message, nullptr);
                    EXPECT_EQ(message->windowTitle(), "Tarvellon Replivo");
                    EXPECT_FALSE(message->windowIcon().isNull());
                    if (type == 4)
                        saveScreenshot(message, "sheduler_weekday_message");
                    closeMessage(box, &text);
                    // Still open: a ticked day lets OK through.
                    QTimer::singleShot(0, [&] {
                        EXPECT_TRUE(view->isVisible());
                        view->ui.Friday->setChecked(true);
                        view->ui.Ok->click();
                    });
                },
                view.get());
            view->ui.Ok->click();
        });
        // 1 is QDialog::Accepted, so the second click on OK closed the dialog.
        EXPECT_EQ(view->executeView(), 1);
        EXPECT_EQ(messages, 1);
        EXPECT_EQ(text, localization->translate("PleaseSelectDayOfWeek", ""));
        // Leaves no day ticked for the next type, which would otherwise be accepted without a
        // message.
        view->ui.Friday->setChecked(false);
    }
}

TEST_F(ShedulerViewTest, CancelRejects) {
    whenModal([&](QWidget*) { view->ui.Cancel->click(); });
    EXPECT_EQ(view->executeView(), 0);
    // Escape reaches the dialog's own key handling and not the button, and must give the same
    // result, 0 for QDialog::Rejected.
    whenModal([&](QWidget*) { QTest::keyClick(view.get(), Qt::Key_Escape); });
    EXPECT_EQ(view->executeView(), 0);
}

TEST_F(ShedulerViewTest, ShowsEachType) {
    changeLanguage();
    view->show();
    view->ui.Time->setTime(QTime(8, 30));
    view->ui.Monday->setChecked(true);
    view->ui.Thursday->setChecked(true);
    const char* names[] = {"sheduler_manually", "sheduler_minutes", "sheduler_hours", "sheduler_days",
                           "sheduler_weeks"};
    // One period for each type, within its range: 15 minutes of 59, 6 hours of 23, 2 days of 365.
    // Types without a period row get 1.
    const int periods[] = {1, 15, 6, 2, 1};
    for (int type = 0; type < 5; ++type) {
        view->ui.ShedulerType->setCurrentIndex(type);
        // Set after the type, because the type decides the maximum.
        view->ui.PeriodValue->setValue(periods[type]);
        const QImage shot = saveScreenshot(view.get(), names[type]).toImage();
        // The image is measured in device pixels, so this holds only at a scale of 1.
        EXPECT_EQ(shot.size(), QSize(410, 170));
        // The period and time rows end at x = 231. Under "Weeks" the point is inside the weekday
        // row, but below its boxes, which end at y = 88.
        EXPECT_EQ(shot.pixelColor(300, 100), QColor(Qt::white)) << type; // the panel, right of the rows
    }
}

} // namespace
