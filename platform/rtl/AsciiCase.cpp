#include "platform/rtl/AsciiCase.h"

#include <algorithm>

QString LowerCaseAscii(const QString& text) {
    const auto upper = std::find_if(text.cbegin(), text.cend(), [](QChar c) {
        return LowerCaseAsciiChar(c.unicode()) != c.unicode();
    });
    if (upper == text.cend())
        return text;
    QString result(text.size(), Qt::Uninitialized);
    LowerCaseAsciiInto(text, reinterpret_cast<char16_t*>(result.data()));
    return result;
}

void LowerCaseAsciiInto(QStringView text, char16_t* out) {
    const char16_t* in = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        out[i] = LowerCaseAsciiChar(in[i]);
}
