#pragma once

#include <csignal>

// The signals that end a run: a save removes what it left on them.
inline constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Blocks the signals that end a run (SIGINT, SIGTERM, SIGHUP) in the calling
// thread while it lives. A thread started meanwhile keeps them blocked for
// good: they then reach only the thread that saves, whose handler removes
// what an unfinished save left before the run ends.
class TEndingSignalsBlocked {
public:
    TEndingSignalsBlocked();
    TEndingSignalsBlocked(const TEndingSignalsBlocked&) = delete;
    TEndingSignalsBlocked& operator=(const TEndingSignalsBlocked&) = delete;
    ~TEndingSignalsBlocked();

private:
    sigset_t FBefore;
};
