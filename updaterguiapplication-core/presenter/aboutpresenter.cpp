/*
 * Checks the injected objects, makes the dialog modal once during construction, and afterwards
 * only forwards run and language changes to it.
 */
#include "presenter/aboutpresenter.h"

#include "view/aboutview.h"

#include "common/argumentexception.h"

AboutPresenter::AboutPresenter(AboutView* view, IUpdaterConfigurationModel* model, GuiBinding* guiBinding,
                               QPlimbContainer*)
    : m_view(view)
    , m_model(model)
    , m_guiBinding(guiBinding) {
    // The checks come first because the constructor's last step already uses the view.
    if (!m_view)
        throw ArgumentException("view");
    if (!m_model)
        throw ArgumentException("model");
    if (!m_guiBinding)
        throw ArgumentException("guiBinding");
    m_view->setViewModal(true);
}

void AboutPresenter::run() {
    m_view->executeView();
}

void AboutPresenter::languageChanged() {
    m_view->languageChanged();
}
