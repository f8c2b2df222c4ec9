#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the About dialog.
class IAboutPresenter : public IPresenter {
    Q_OBJECT
protected:
    IAboutPresenter() = default;
};
