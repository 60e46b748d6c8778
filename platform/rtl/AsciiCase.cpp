/*
 * Lowercases A to Z by a per-character rule, either into a new string or into the caller's buffer.
 */
#include "platform/rtl/AsciiCase.h"

#include "platform/rtl/TextUnits.h"

#include <algorithm>

QString LowerCaseAscii(const QString& text) {
    const auto upper = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
        return LowerCaseAsciiChar(c.unicode()) != c.unicode();
    });
    // Text without capitals is returned as it is; Qt shares its data, so no new buffer is
    // allocated.
    if (upper == text.cend())
        return text;
    QString result(text.size(), Qt::Uninitialized);
    LowerCaseAsciiInto(text, reinterpret_cast<char16_t*>(result.data()));
    return result;
}

void LowerCaseAsciiInto(QAnyStringView text, char16_t* out) {
    VisitText(text, [out](auto view) {
        const auto* in = UnitsOf(view);
        for (qsizetype i = 0, n = view.size(); i < n; ++i)
            out[i] = LowerCaseAsciiChar(char16_t(in[i]));
    });
}
