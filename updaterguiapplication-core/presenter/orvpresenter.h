#pragma once

#include "presenter/iorvpresenter.h"

class OrvView;

/// Runs the Orv statistics dialog (OrvView) for the main presenter's agreement check.
/// Throws ArgumentException "view" for a null view.
class OrvPresenter : public IOrvPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE explicit OrvPresenter(OrvView* view);

public slots:
    /// Executes the dialog modally.
    void run() override;
    void languageChanged();

private:
    OrvView* m_view; // the container's, deleted with this presenter
};
