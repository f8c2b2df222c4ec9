#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the schedule dialog. Its implementation signals shedulerSettingsChanged() after a
/// confirmed dialog (connected by name).
class IShedulerPresenter : public IPresenter {
    Q_OBJECT
protected:
    IShedulerPresenter() = default;
};
