// A clock that shows the time a test sets.
#pragma once

#include "common/iclock.h"

class FakeClock : public IClock {
public:
    explicit FakeClock(QDateTime current = QDateTime())
        : current(current) {}
    QDateTime now() const override { return current; }

    QDateTime current;
};
