#include "platform/rtl/EndingSignals.h"

#include <initializer_list>

#include <pthread.h>

TEndingSignalsBlocked::TEndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &FBefore);
}

TEndingSignalsBlocked::~TEndingSignalsBlocked() {
    ::pthread_sigmask(SIG_SETMASK, &FBefore, nullptr);
}
