#pragma once

#include "presenter/iaboutpresenter.h"

class AboutView;
class GuiBinding;
class IUpdaterConfigurationModel;
class QPlimbContainer;

/// Runs the About dialog (AboutView), which it makes modal. The model and the binding are required and
/// kept, though the dialog uses neither; the container is not kept. Throws ArgumentException "view",
/// "model" or "guiBinding" for a null argument, in that order.
class AboutPresenter : public IAboutPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE AboutPresenter(AboutView* view, IUpdaterConfigurationModel* model, GuiBinding* guiBinding,
                               QPlimbContainer* container);

public slots:
    /// Executes the dialog modally.
    void run() override;
    void languageChanged();

private:
    AboutView* m_view; // the container's, deleted with this presenter
    [[maybe_unused]] IUpdaterConfigurationModel* m_model;
    [[maybe_unused]] GuiBinding* m_guiBinding;
};
