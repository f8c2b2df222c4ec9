#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the main window. The application resolves it once by this interface's name, with
/// the tag "*"; its construction checks the agreements and wires the whole main window.
class IUpdaterApplicationPresenter : public IPresenter {
    Q_OBJECT
protected:
    IUpdaterApplicationPresenter() = default;
};
