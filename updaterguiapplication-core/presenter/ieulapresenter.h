#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the EULA and privacy-policy dialog; run() executes the dialog modally. No operation of
/// its own.
class IEulaPresenter : public IPresenter {
    Q_OBJECT
protected:
    IEulaPresenter() = default;
};
