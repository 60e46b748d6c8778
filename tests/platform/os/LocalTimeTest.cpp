/*
 * Checks that LocalTimeOfDay answers from a clock that was set and returns to the system time once
 * an empty one is set.
 */
#include "platform/os/LocalTime.h"

#include <gtest/gtest.h>

namespace {

TEST(LocalTime, AFixedClockAndBackToTheSystem) {
    SetLocalTimeOfDayClock([] { return QTime(13, 7, 9, 45); });
    EXPECT_EQ(LocalTimeOfDay(), QTime(13, 7, 9, 45));
    // Also keeps the fixed time from leaking into later tests.
    SetLocalTimeOfDayClock({});
    const QTime before = QTime::currentTime();
    const QTime now = LocalTimeOfDay();
    const QTime after = QTime::currentTime();
    // Around midnight the day may turn between the readings.
    if (before <= after) {
        EXPECT_LE(before, now);
        EXPECT_LE(now, after);
    }
}

} // namespace
