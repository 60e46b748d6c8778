#pragma once

// Instants of a save at which a test build can pause or end the program, to
// show what a slow disk or a kill at that instant leaves: the environment
// variable JX_TEST_HOOK="<instant>:kill" ends it there with SIGKILL,
// "<instant>:<ms>" sleeps that long. Builds without tests ignore it.
void AtTestInstant(const char* instant);

// How long a run waits for another run's lock on a file: a minute, or what
// JX_TEST_LOCK_TIMEOUT_MS says in a test build.
int LockTimeoutMs();
