#pragma once

#include <QString>

#include <functional>

// Reads one environment variable; empty when it is not set.
using EnvironmentLookup = std::function<QString(const char* name)>;

// The language code for the catalogs: LANG when it is set and not empty,
// otherwise the POSIX locale of the messages (LC_ALL, then LC_MESSAGES) as
// "ll_CC" ("no" becomes "nb"), or "C" when that gives no two-letter language.
// Everything from the first "." on is dropped (de_DE.UTF-8 gives de_DE).
QString ChooseLanguage(const EnvironmentLookup& environment);
// The same for the process's own environment.
QString ChooseLanguage();
