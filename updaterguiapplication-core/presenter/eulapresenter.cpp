/*
 * Passes each call straight on to the dialog's view, after the constructor has refused a null one.
 */
#include "presenter/eulapresenter.h"

#include "view/eulaview.h"

#include "common/argumentexception.h"

EulaPresenter::EulaPresenter(EulaView* view)
    : m_view(view) {
    if (!m_view)
        throw ArgumentException("view");
}

void EulaPresenter::run() {
    m_view->executeView();
}

void EulaPresenter::languageChanged() {
    m_view->languageChanged();
}
