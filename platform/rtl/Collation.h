#pragma once

#include <QByteArray>
#include <QString>

#include <QUtf8StringView>

// Comparison of texts by the collation of the user's locale, ignoring case,
// over ICU: full case folding ("ß" becomes "ss"), then a collator at the
// strength that tells accents apart but not case, with canonical equivalence
// ("é" precomposed equals "e" followed by U+0301).
namespace Collation {

// The locale whose rules apply, as a code such as "de_DE"; "C", "POSIX" or
// empty: the root rules. Keys made before stay those of the old locale.
// Everything else here may be called on several threads at once, but not
// while the locale changes.
void UseLocale(const QString& code);
QString CurrentLocale();

// Equal for two texts exactly when they compare equal ignoring case.
QByteArray CaselessKey(QStringView text);

// Whether two plain ASCII texts (U+0020 to U+007E only) compare equal
// ignoring case exactly when they are equal after folding "A" to "Z": true
// where the locale keeps the root rules, which give each of these
// characters a weight of its own; a tailoring (contractions such as the
// Hungarian "ccs") may make different texts equal.
bool PlainAsciiEqualsByFolding();

// The same for UTF-8.
QByteArray CaselessKey(QUtf8StringView text);

// Whether every character of UTF-8 text lies in U+0020 to U+007E. Inline:
// names are short and many, and nearly all of them are plain.
inline bool IsPlainAscii(QUtf8StringView text) {
    const char* data = text.data();
    for (qsizetype i = 0, n = text.size(); i < n; ++i) {
        if (static_cast<unsigned char>(data[i] - 0x20) > 0x5E)
            return false;
    }
    return true;
}

} // namespace Collation
