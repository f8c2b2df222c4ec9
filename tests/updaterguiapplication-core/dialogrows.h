// The About, EULA and Orv dialogs' rows of the composition root (views under their own class names,
// presenters under their interfaces, all transient), for the tests and the agreement driver until the
// composition root holds them.
#pragma once

#include "presenter/aboutpresenter.h"
#include "presenter/eulapresenter.h"
#include "presenter/iaboutpresenter.h"
#include "presenter/ieulapresenter.h"
#include "presenter/iorvpresenter.h"
#include "presenter/orvpresenter.h"
#include "view/aboutview.h"
#include "view/eulaview.h"
#include "view/orvview.h"

#include "qplimbcontainer.h"

inline void registerAgreementAndAboutDialogs(QPlimbContainer& container) {
    container.registerType<AboutView>();
    container.registerType<IAboutPresenter, AboutPresenter>();
    container.registerType<EulaView>();
    container.registerType<IEulaPresenter, EulaPresenter>();
    container.registerType<OrvView>();
    container.registerType<IOrvPresenter, OrvPresenter>();
}
