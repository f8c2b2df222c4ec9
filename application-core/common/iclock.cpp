/*
 * Supplies one stateless system clock, built at the first systemClock() call.
 */
#include "common/iclock.h"

namespace {

class SystemClock : public IClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

} // namespace

const IClock& systemClock() {
    static const SystemClock clock;
    return clock;
}
