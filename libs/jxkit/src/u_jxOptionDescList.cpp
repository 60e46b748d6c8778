/*
 * Turns the names of an option into checked data and into its help entry. The constructor passes
 * every name through ValidateName before storing it, so the rendering code can rely on names that
 * are not empty. GetDescription then builds one line per stored name with FormatName and pads the
 * last one.
 */
#include "libs/jxkit/src/u_jxOptionDescList.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Format.h"

namespace {

// Where the check for an empty list of names is reported.
constexpr const char* kUnitName = "u_jxOptionDescList";
constexpr int kNamesCheckLine = 84;

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QString Blanks(qsizetype count) {
    // A name too long for the indent makes count negative; it then gets no padding.
    return count > 0 ? QString(count, u' ') : QString();
}

} // namespace

TOptionDesc::TOptionDesc(const QStringList& names, const QString& description, bool hasValue,
                         bool isHidden)
    : FIsHidden(isHidden)
    , FDescription(description)
    , FHasValue(hasValue) {
    Assert(!names.isEmpty(), QStringLiteral("Assertion failure"), kUnitName, kNamesCheckLine);
    FPrimaryName = names.first();
    ValidateName(FPrimaryName);
    // FNames takes in the primary name too, so it heads the help entry.
    for (const QString& name : names) {
        ValidateName(name);
        FNames.append(name);
    }
}

// The rules apply to the name in the 8-bit code page, where a character
// without a mapping reads as "?".
void TOptionDesc::ValidateName(const QString& name) {
    const QByteArray ansi = UnicodeToAnsi(name);
    if (ansi.isEmpty())
        throw EOptionName(TranslateLibText(QStringLiteral("Option name cannot be empty.")));
    const char first = ansi.at(0);
    if (!IsAsciiLetterOrDigit(first) && first != '?')
        throw EOptionName(TranslateLibText(
            QStringLiteral("Option name must start with an alphanumeric character.")));
    // The first character was checked above; from here on "?" is refused, which also refuses later
    // characters without a mapping.
    for (qsizetype i = 1; i < ansi.size(); ++i) {
        const char c = ansi.at(i);
        if (IsAsciiLetterOrDigit(c) || c == '-' || c == '_')
            continue;
        // The reported position counts from 1: for "a b" the loop stops at i = 1 and reports
        // position 2.
        throw EOptionName(
            Format(TranslateLibText(QStringLiteral(
                       "Option name contains invalid character \"%s\" at position %d.")),
                   {AnsiToUnicode(ansi.mid(i, 1)), int(i + 1)}));
    }
}

QString TOptionDesc::FormatName(const QString& name) const {
    if (name.isEmpty())
        return QString();
    const QString value = TranslateLibText(QStringLiteral("value"));
    // With a value, "f" becomes "-f value" and "file" becomes "--file=value"; the word "value"
    // itself is translated.
    if (name.size() == 1)
        return u'-' + name + (FHasValue ? u' ' + value : QString());
    return QStringLiteral("--") + name + (FHasValue ? u'=' + value : QString());
}

QString TOptionDesc::GetDescription(int indent) const {
    QStringList lines;
    lines.reserve(FNames.size());
    for (const QString& name : FNames)
        lines.append(FormatName(name));
    // Only the last line is padded, and 3 is the length of " : ". For "--help" and indent 12 that
    // gives 12 - 6 - 3 = 3 blanks, so the description starts after 12 characters.
    const qsizetype lastLength = lines.last().size();
    return lines.join(QStringLiteral("\r\n")) + Blanks(qsizetype(indent) - lastLength - 3) +
           QStringLiteral(" : ") + FDescription;
}

int TOptionDescList::NonHiddenCount() const {
    int count = 0;
    for (const TOptionDesc* desc : *this)
        if (!desc->isHidden())
            ++count;
    return count;
}
