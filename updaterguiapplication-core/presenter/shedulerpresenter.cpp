/*
 * Edits the schedule on a separate settings object resolved from the container, so the model stays
 * unchanged while the dialog is open. run() refills that object, blocks in the dialog, then copies
 * the bound values back and emits shedulerSettingsChanged().
 */
#include "presenter/shedulerpresenter.h"

#include "anytag.h"
#include "view/shedulerview.h"

#include "common/argumentexception.h"
#include "settings/iupdaterconfigurationmodel.h"
#include "settings/objectproperties.h"

namespace {

// Decision: the container is resolved from before the other arguments are checked, so a null one is
// named at once instead of failing inside the resolve.
QPlimbContainer* checkedContainer(QPlimbContainer* container) {
    if (!container)
        throw ArgumentException("container");
    return container;
}

} // namespace

ShedulerPresenter::ShedulerPresenter(ShedulerView* view, IUpdaterConfigurationModel* model,
                                     GuiBinding* guiBinding, QPlimbContainer* container)
    : m_view(view)
    , m_model(model)
    , m_guiBinding(guiBinding)
    , m_copy(checkedContainer(container), anyTag()) {
    if (!view)
        throw ArgumentException("view");
    if (!model)
        throw ArgumentException("model");
    if (!guiBinding)
        throw ArgumentException("guiBinding");
    view->setViewModal(true);
    // The widgets are bound to this one object, which is why run() refreshes its values instead of
    // resolving another.
    bindSettings(m_copy.data());
}

ShedulerPresenter::~ShedulerPresenter() = default;

void ShedulerPresenter::bindSettings(QObject* settings) {
    m_bound.bind(m_view, m_guiBinding, settings);
}

void ShedulerPresenter::run() {
    copyObjectProperties(m_copy.data(), m_model->shedulerSettings());
    // A result of 0 leaves the model untouched and emits nothing; the edits stay in the copy until
    // the next run() overwrites them.
    if (m_view->executeView() == 0)
        return;
    m_bound.copy(m_model->shedulerSettings(), m_copy.data());
    emit shedulerSettingsChanged();
}

void ShedulerPresenter::languageChanged() {
    m_view->languageChanged();
}
