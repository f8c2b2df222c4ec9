#pragma once

#include "presenter/ipresenter.h"

/// The presenter of the report window. Its implementation also has the slot clearLogWindow()
/// (connected by name).
class IReportPresenter : public IPresenter {
    Q_OBJECT
public slots:
    virtual void close() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    /// No update runs: the window shows the report file.
    virtual void setViewModeExternal() = 0;
    /// An update runs: the window follows the report live.
    virtual void setViewModeInternal() = 0;

protected:
    IReportPresenter() = default;
};
