#include "platform/rtl/AsciiCase.h"

#include <algorithm>

QString LowerCaseAscii(const QString& text) {
    QString result = text;
    for (QChar& c : result)
        c = QChar(LowerCaseAsciiChar(c.unicode()));
    return result;
}

void LowerCaseAsciiInto(QUtf8StringView text, char* out) {
    const char* in = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        out[i] = char(LowerCaseAsciiChar(char16_t(static_cast<unsigned char>(in[i]))));
}
