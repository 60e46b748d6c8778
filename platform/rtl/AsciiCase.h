#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QUtf8StringView>

#include <initializer_list>
#include <optional>
#include <utility>

// Letter case folded the way the system's own comparisons fold it: only "A"
// to "Z" become "a" to "z"; every other character stays as it is, so no
// other letter (such as the long s or the Kelvin sign) can turn into one of
// them.

constexpr char16_t LowerCaseAsciiChar(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

QString LowerCaseAscii(const QString& text);
// The same for UTF-8 into out, which has room for text.size() bytes: the
// bytes of other characters are all above 0x7F and stay as they are.
void LowerCaseAsciiInto(QUtf8StringView text, char* out);

// The value named text, its "A" to "Z" folded; none when no name is text.
template <typename T>
std::optional<T> ChoiceOf(const QString& text,
                          std::initializer_list<std::pair<QLatin1StringView, T>> choices) {
    const QString folded = LowerCaseAscii(text);
    for (const auto& [name, value] : choices)
        if (folded == name)
            return value;
    return std::nullopt;
}
