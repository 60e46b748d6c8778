/*
 * Adds the ending signals to the calling thread's mask, then restores the saved mask, so nested
 * instances unwind in order.
 */
#include "platform/rtl/EndingSignals.h"

#include <pthread.h>

TEndingSignalsBlocked::TEndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : EndingSignals)
        sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &FBefore);
}

TEndingSignalsBlocked::~TEndingSignalsBlocked() {
    ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
}
