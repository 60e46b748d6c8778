/*
 * In builds with JX_TEST_HOOKS, lets environment variables kill or delay a save and change the
 * lock wait; otherwise the instants do nothing and the wait is fixed.
 */
#include "platform/rtl/TestHooks.h"

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <csignal>
#include <thread>

void AtTestInstant([[maybe_unused]] const char* instant) {
#ifdef JX_TEST_HOOKS
    const QByteArray hook = qgetenv("JX_TEST_HOOK");
    const qsizetype colon = hook.lastIndexOf(':');
    if (colon < 0 || hook.left(colon) != instant)
        return;
    const QByteArray action = hook.mid(colon + 1);
    if (action == "kill")
        std::raise(SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(action.toInt()));
#endif
}

int LockTimeoutMs() {
#ifdef JX_TEST_HOOKS
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("JX_TEST_LOCK_TIMEOUT_MS", &ok);
    // Unset or not a number leaves ok false, and the default applies.
    if (ok)
        return ms;
#endif
    return 60000;
}
