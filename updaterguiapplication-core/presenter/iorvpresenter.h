#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the Orv statistics dialog; run() executes it modally and records the choice.
class IOrvPresenter : public IPresenter {
    Q_OBJECT
protected:
    IOrvPresenter() = default;
};
