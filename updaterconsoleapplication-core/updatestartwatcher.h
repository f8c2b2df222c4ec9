#pragma once

#include <QObject>

/// Notes whether the update processor announced the start of a run (its updateStarted()). The console
/// connects it by signature, since the processor declares its signals again.
class UpdateStartWatcher : public QObject {
    Q_OBJECT
public:
    bool started() const { return m_started; }

public slots:
    void updateStarted() { m_started = true; }

private:
    bool m_started = false;
};
