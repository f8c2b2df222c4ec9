#pragma once

#include "presenter/boundsettings.h"
#include "presenter/ishedulerpresenter.h"

#include "qplimbpointer.h"
#include "settings/shedulersettings.h"

class GuiBinding;
class IUpdaterConfigurationModel;
class QPlimbContainer;
class ShedulerView;

/// The presenter of the schedule dialog. It edits a working copy of the schedule group (a
/// ShedulerSettings of its own from the container), bound to the dialog's registered widgets, and
/// copies it into the model only when the dialog is accepted.
///
/// Decision (mend): on OK only the values the dialog shows are copied back (type, period, time of day,
/// weekdays); LastUpdate and UseTime keep the model's values, so a run that ends while the dialog is
/// open keeps its LastUpdate.
///
/// Lives as long as the main presenter. GUI thread only.
class ShedulerPresenter : public IShedulerPresenter {
    Q_OBJECT
public:
    /// None of the arguments is owned. Throws ArgumentException "container" for a null container (which
    /// the working copy is resolved from first), then "view", "model" or "guiBinding" for the first null
    /// one, and what resolving the working copy or binding throws.
    Q_INVOKABLE ShedulerPresenter(ShedulerView* view, IUpdaterConfigurationModel* model,
                                  GuiBinding* guiBinding, QPlimbContainer* container);
    ~ShedulerPresenter() override;

    /// Binds the view's registered widgets to the group's values of the same names.
    void bindSettings(QObject* settings);

signals:
    /// Emitted once after each accepted dialog, when the model holds the new values.
    void shedulerSettingsChanged();

public slots:
    /// Copies the model's schedule into the working copy, runs the dialog modally and, when it is
    /// accepted, copies the shown values back and emits shedulerSettingsChanged().
    void run() override;
    void languageChanged();

private:
    ShedulerView* m_view;
    IUpdaterConfigurationModel* m_model;
    GuiBinding* m_guiBinding;
    QPlimbPointer<ShedulerSettings> m_copy;
    BoundSettings m_bound;
};
