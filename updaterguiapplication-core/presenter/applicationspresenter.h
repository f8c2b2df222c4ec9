#pragma once

#include "presenter/iapplicationspresenter.h"

#include "settings/componentsettings.h"

class ApplicationsView;
class GuiBinding;
class IUpdaterConfigurationModel;
class QPlimbContainer;

/// The presenter of the product dialog. It fills the dialog from the catalogue and keeps a working copy
/// of the model's component settings (`components`) that the dialog's boxes edit through the widget
/// binding; OK and Apply copy it into the model and announce changedComponentsList(), Cancel drops it
/// (the next run() starts from the model again).
///
/// The working copy holds no product entries until the first run() and none again after reloadAll()
/// until the next run(): its entries are taken over from the model whenever the two differ in their
/// number of properties.
///
/// GUI thread only; run() blocks in the dialog's modal loop.
class ApplicationsPresenter : public IApplicationsPresenter {
    Q_OBJECT
public:
    /// None of the arguments is owned (the container made the view and deletes it with the presenter).
    /// Throws ArgumentException "view", "model", "guiBinding" or "container" for the first null
    /// argument, std::runtime_error "Internal connection error" when the dialog's signals cannot be
    /// followed, and what reading the catalogue and binding throw.
    Q_INVOKABLE ApplicationsPresenter(ApplicationsView* view, IUpdaterConfigurationModel* model,
                                      GuiBinding* guiBinding, QPlimbContainer* container);

    /// Emits changedStartButtonEnabled(true) when the model has a chosen product, else false.
    void updateStartButtonEnabled() override;

signals:
    void changedComponentsList();
    void changedStartButtonEnabled(bool enabled);

public slots:
    /// Takes the model's choice into the dialog and runs it modally.
    void run() override;
    void languageChanged() override;
    /// After the catalogue changed: the dialog and the working copy are built again, and the model's
    /// ApplicationsOs is set back to 1.
    void reloadAll() override;

protected slots:
    /// Copies the working copy into the model (OK, Apply).
    void apply();
    /// Enables Apply when the working copy differs from the model.
    void checkState();

private:
    void fillView();
    void takeOverComponents();
    void bindComponents();

    ApplicationsView* view;
    IUpdaterConfigurationModel* model;
    ComponentSettings components;
    GuiBinding* guiBinding;
    QPlimbContainer* container;
};
