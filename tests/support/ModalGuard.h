#pragma once

#include <chrono>

// Makes a modal dialog that nobody answers a failure of the running test
// instead of a test that waits for a user forever. A dialog shown through
// ShowModal without an answer queued (AnswerNextModal) is not shown at all:
// the test fails at once, naming the dialog, and ShowModal returns 0. A modal
// dialog opened some other way (exec() of its own, a static QMessageBox
// function) fails the test and is closed when it has stayed open for the
// guard's patience. The test main of window tests installs it.
void InstallModalGuard();

// How long a modal dialog opened past ShowModal may stay open (default 5 s).
void SetModalGuardPatience(std::chrono::milliseconds patience);
std::chrono::milliseconds ModalGuardPatience();
