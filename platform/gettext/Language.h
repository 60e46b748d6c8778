#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Reads one environment variable; empty when it is not set.
using EnvironmentLookup = std::function<QString(const char* name)>;

// The locale of the messages in the POSIX order: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty, as "ll_CC" ("no" becomes
// "nb"; codeset and modifier dropped, de_DE.UTF-8 gives de_DE), or "C" when
// that gives no two-letter language.
QString ChooseLanguage(const EnvironmentLookup& environment);
// The same for the process's own environment.
QString ChooseLanguage();

// The languages to look for catalogs in, the first one found wins: as GNU
// gettext reads them, the colon-separated list LANGUAGE unless the locale of
// the messages is "C" (then, or when the list names none, that locale alone).
// Never empty.
QStringList ChooseLanguages(const EnvironmentLookup& environment);
QStringList ChooseLanguages();

// The locale whose collation orders names: the first of LC_ALL, LC_COLLATE
// and LANG that is set and not empty, in the form of ChooseLanguage.
QString ChooseCollationLocale(const EnvironmentLookup& environment);
QString ChooseCollationLocale();
