#pragma once

#include "presenter/ieulapresenter.h"

class EulaView;

/// Runs the EULA and privacy-policy dialog (EulaView) for the main presenter's agreement check.
/// Throws ArgumentException "view" for a null view.
class EulaPresenter : public IEulaPresenter {
    Q_OBJECT
public:
    Q_INVOKABLE explicit EulaPresenter(EulaView* view);

public slots:
    /// Executes the dialog modally; it returns only after OK (every other way out ends the process).
    void run() override;
    void languageChanged();

private:
    EulaView* m_view; // the container's, deleted with this presenter
};
