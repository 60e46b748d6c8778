/*
 * Takes the time of day from a replaceable function; while none is set, Qt's current time answers.
 */
#include "platform/os/LocalTime.h"

namespace {

std::function<QTime()>& Clock() {
    static std::function<QTime()> clock;
    return clock;
}

} // namespace

QTime LocalTimeOfDay() {
    const auto& clock = Clock();
    return clock ? clock() : QTime::currentTime();
}

void SetLocalTimeOfDayClock(std::function<QTime()> clock) {
    Clock() = std::move(clock);
}
