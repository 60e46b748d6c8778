#pragma once

#include <QTime>

#include <functional>

// The local wall-clock time of day, to the millisecond.
QTime LocalTimeOfDay();

// Replaces the clock, so that tests can fix the time; an empty function
// restores the system's clock.
void SetLocalTimeOfDayClock(std::function<QTime()> clock);
