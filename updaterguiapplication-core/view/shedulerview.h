#pragma once

#include "view/view.h"

#include "ui_shedulerview.h"

#include <QDialog>

class ILocalizationManager;

/// The schedule dialog: the form "Shedule" (shedulerview.ui) on a QDialog with the View mixin. The
/// schedule type chooses which rows are shown (the period, the time of day, the weekdays) and the
/// period's range and unit; OK is refused while no weekday is ticked. It never reads the settings
/// model: the scheduler presenter binds the registered widgets to its working copy of the schedule.
///
/// The type items are filled by languageChanged(), so the combo box is empty until the first one.
/// GUI thread only.
class ShedulerView : public QDialog, public View {
    Q_OBJECT
public:
    /// The manager is not owned. Throws RuntimeInitializationException "View signals initialize failed"
    /// when one of its three connections fails.
    Q_INVOKABLE explicit ShedulerView(ILocalizationManager* localizationManager);
    ~ShedulerView() override;

    Ui::Shedule ui;

public slots:
    /// Retranslates the registered widgets, fills the five type items again (keeping the selected
    /// index) and sets the window title. When a weekday's text does not fit its box, all seven show the
    /// language's short day names, each with its full text as tooltip.
    void languageChanged() override;
    void setViewModal(bool value) override;
    void showView() override;
    void hideView() override;
    int executeView() override;
    /// Shows the rows of the type, sets the period's maximum and the unit text.
    void sheduleTypeChanged(int typeIndex);
    /// Accepts the dialog, unless no weekday is ticked (whatever the type): then a message says so and
    /// the dialog stays open.
    void okButtonClicked();

private:
    void fitWeekdayNames();

    ILocalizationManager* m_localizationManager;
};
