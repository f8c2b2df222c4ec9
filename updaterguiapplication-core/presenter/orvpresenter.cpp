/*
 * Hands run() and language changes directly to the view, which the constructor has checked for
 * null.
 */
#include "presenter/orvpresenter.h"

#include "view/orvview.h"

#include "common/argumentexception.h"

OrvPresenter::OrvPresenter(OrvView* view)
    : m_view(view) {
    if (!m_view)
        throw ArgumentException("view");
}

void OrvPresenter::run() {
    m_view->executeView();
}

void OrvPresenter::languageChanged() {
    m_view->languageChanged();
}
