#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the Orv statistics dialog; run() executes the dialog modally. No operation of its own.
class IOrvPresenter : public IPresenter {
    Q_OBJECT
protected:
    IOrvPresenter() = default;
};
