/*
 * Offers the fields of an update schedule and shows those that the chosen type uses. One table
 * drives both the entries of the type box and the visibility, range and unit of the fields, with
 * the box's index as the row number. A language change translates the widgets, shortens weekday
 * names that are too wide and refills the type box, which in turn runs the slot that sets up the
 * fields.
 */
#include "view/shedulerview.h"

#include "shared/connectioncheck.h"
#include "shared/editionicon.h"
#include "view/applicationmessage.h"

#include "common/argumentexception.h"
#include "localization/ilocalizationmanager.h"

#include <QLocale>

namespace {

const char context[] = "Sheduler";

// What each schedule type shows; the index is the value of the setting ShedulerType.
struct ScheduleType {
    const char* itemKey;
    bool period;
    bool time;
    bool weekdays;
    // Applied for types that hide the period as well, so it must not fall below the field's
    // minimum of 1.
    int periodMaximum;
    const char* unitKey; // empty: no unit
};

// The order is fixed by the stored setting: a row put in the middle would give saved values
// another meaning. Example: 3 is Days, with a period of up to 365 and a time, but no weekdays.
const ScheduleType scheduleTypes[] = {
    {"Manually", false, false, false, 59, ""},      {"Minutes", true, false, false, 59, "unitMinutes"},
    {"Hours", true, false, false, 23, "unitHours"}, {"Days", true, true, false, 365, "unitDays"},
    {"Weeks", false, true, true, 59, ""},
};
constexpr int scheduleTypeCount = int(sizeof(scheduleTypes) / sizeof(scheduleTypes[0]));

} // namespace

ShedulerView::ShedulerView(ILocalizationManager* localizationManager)
    : QDialog(nullptr)
    , m_localizationManager(localizationManager) {
    // Decision: the container always supplies it; a view built by hand without it fails at once.
    if (!localizationManager)
        throw ArgumentException("localizationManager");

    ui.setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    ConnectionCheck check;
    check << connect(ui.ShedulerType, SIGNAL(currentIndexChanged(int)), this, SLOT(sheduleTypeChanged(int)));
    check << connect(localizationManager, SIGNAL(languageChanged()), this, SLOT(languageChanged()));
    check << connect(ui.Ok, SIGNAL(clicked()), this, SLOT(okButtonClicked()));
    check.requireAll("View signals initialize failed");

    for (QWidget* widget : {static_cast<QWidget*>(ui.PeriodValue), static_cast<QWidget*>(ui.Ok),
                            static_cast<QWidget*>(ui.Cancel), static_cast<QWidget*>(ui.ShedulerType),
                            static_cast<QWidget*>(ui.SheduleLabel), static_cast<QWidget*>(ui.Time),
                            static_cast<QWidget*>(ui.Monday), static_cast<QWidget*>(ui.Tuesday),
                            static_cast<QWidget*>(ui.Wednesday), static_cast<QWidget*>(ui.Thursday),
                            static_cast<QWidget*>(ui.Friday), static_cast<QWidget*>(ui.Saturday),
                            static_cast<QWidget*>(ui.Sunday)})
        registry.insert(widget->objectName(), widget);

    setWindowIcon(editionIcon());
    ui.PeriodValue->setMinimum(1);
}

ShedulerView::~ShedulerView() = default;

void ShedulerView::languageChanged() {
    retranslate(m_localizationManager);
    fitWeekdayNames();
    // Noted before clear(), which loses the selection: with Days chosen the index goes from 3 to
    // -1, to 0 when the first entry is added, and back to 3 at the end.
    const int index = ui.ShedulerType->currentIndex();
    ui.ShedulerType->clear();
    for (const ScheduleType& type : scheduleTypes)
        ui.ShedulerType->addItem(m_localizationManager->translate(QString::fromLatin1(type.itemKey),
                                                                  QString::fromLatin1(context)));
    setWindowTitle(m_localizationManager->translate(
        QStringLiteral("ShedulerConfigurationParametersWindowTitle"), QString()));
    ui.ShedulerType->setCurrentIndex(index);
}

// Works on the names that retranslate() has just set, so it must run after it. One name that is
// too wide shortens all seven, which keeps the week uniform.
void ShedulerView::fitWeekdayNames() {
    // Decision: the weekday keys also name the days in the main window's schedule line, where they are
    // written out; the form's boxes are too narrow for such names (a whole week of them does not fit the
    // dialog), so when one does not fit, the week is shown with the language's short names.
    const QList<QCheckBox*> days = {ui.Monday, ui.Tuesday,  ui.Wednesday, ui.Thursday,
                                    ui.Friday, ui.Saturday, ui.Sunday};
    bool fits = true;
    for (QCheckBox* day : days) {
        // Removes the full name left from an earlier language, as the new names may fit.
        day->setToolTip(QString());
        // The style and its font may not be applied before the first showing, and the size hint
        // would then be measured with the wrong font.
        day->ensurePolished();
        fits = fits && day->sizeHint().width() <= day->width();
    }
    if (fits)
        return;
    const QLocale locale(m_localizationManager->language());
    for (int i = 0; i < days.size(); ++i) {
        // The full name moves to the tool tip before the next line overwrites it.
        days.at(i)->setToolTip(days.at(i)->text());
        // QLocale counts days from Monday as 1 to Sunday as 7, and the list starts with Monday,
        // hence i + 1.
        days.at(i)->setText(locale.dayName(i + 1, QLocale::ShortFormat));
    }
}

void ShedulerView::setViewModal(bool value) {
    setModal(value);
}

void ShedulerView::showView() {
    show();
}

void ShedulerView::hideView() {
    hide();
}

int ShedulerView::executeView() {
    return executeDialog(this);
}

void ShedulerView::sheduleTypeChanged(int typeIndex) {
    // An emptied type box reports -1, which falls back to row 0, Manually, as does an index past
    // the table.
    const ScheduleType& type = scheduleTypes[typeIndex >= 0 && typeIndex < scheduleTypeCount ? typeIndex : 0];
    ui.timeWidget->setVisible(type.time);
    ui.weekdaysWidget->setVisible(type.weekdays);
    ui.periodWidget->setVisible(type.period);
    // A value above the new maximum is pulled down to it: 100 entered for Days becomes 23 on a
    // switch to Hours.
    ui.PeriodValue->setMaximum(type.periodMaximum);
    ui.unitLabel->setText(
        QLatin1Char(' ') +
        m_localizationManager->translate(QString::fromLatin1(type.unitKey), QString::fromLatin1(context)));
}

void ShedulerView::okButtonClicked() {
    bool anyDay = false;
    for (const QCheckBox* day :
         {ui.Monday, ui.Tuesday, ui.Wednesday, ui.Thursday, ui.Friday, ui.Saturday, ui.Sunday})
        anyDay = anyDay || day->isChecked();
    if (anyDay) {
        accept();
        return;
    }
    showApplicationMessage(m_localizationManager, m_localizationManager->translate(
                                                      QStringLiteral("PleaseSelectDayOfWeek"), QString()));
}
