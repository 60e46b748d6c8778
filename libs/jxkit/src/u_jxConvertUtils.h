#pragma once

#include <QString>

// The one-letter answers for "Yes" and "No" in the chosen language (Y and N
// when there is no translation), as fixed by the start-up check.
QString YesLetter();
QString NoLetter();

// Looks the one-letter answers up again and raises EAssertionFailed when a
// translation is not exactly one character long.
void CheckOneLetterAnswers();

// Start-up of the unit: the check above, once it has passed.
void InitializeConvertUtils();
