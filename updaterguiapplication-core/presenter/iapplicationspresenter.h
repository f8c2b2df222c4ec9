#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the product dialog. Its implementation signals changedComponentsList() when the
/// choice was applied (connected by name).
class IApplicationsPresenter : public IPresenter {
    Q_OBJECT
public:
    /// Publishes whether the model has at least one chosen product.
    virtual void updateStartButtonEnabled() = 0;

public slots:
    /// Forwards a language change to the dialog.
    virtual void languageChanged() = 0;
    /// Rebuilds the dialog and its working copy after the catalogue changed.
    virtual void reloadAll() = 0;

protected:
    IApplicationsPresenter() = default;
};
