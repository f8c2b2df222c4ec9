#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the EULA and privacy-policy dialog; run() executes it modally (declining ends the
/// process).
class IEulaPresenter : public IPresenter {
    Q_OBJECT
protected:
    IEulaPresenter() = default;
};
