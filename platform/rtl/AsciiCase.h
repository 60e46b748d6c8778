#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringView>

// Letter case folded the way the system's own comparisons fold it: only "A"
// to "Z" become "a" to "z"; every other character stays as it is, so no
// other letter (such as the long s or the Kelvin sign) can turn into one of
// them.

constexpr char16_t LowerCaseAsciiChar(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

QString LowerCaseAscii(const QString& text);
// The same into out, which has room for text.size() characters; Latin-1
// text is widened on the way.
void LowerCaseAsciiInto(QAnyStringView text, char16_t* out);
