#pragma once

#include <QString>

// The user's temporary folder with a trailing "/": TMPDIR, or /tmp when TMPDIR
// is not set or names no existing folder.
QString TempFolder();
