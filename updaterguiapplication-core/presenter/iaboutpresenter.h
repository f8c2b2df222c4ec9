#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the About dialog; run() executes the dialog modally. No operation of its own.
class IAboutPresenter : public IPresenter {
    Q_OBJECT
protected:
    IAboutPresenter() = default;
};
