/*
 * Checks INI item lines and section headers while entries are made from them, and cuts the names
 * out of those lines. NameView() gives a part of the entry's own line without copying, and
 * NameOnly() turns that view into a QString.
 */
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"

#include "platform/rtl/TextCodec.h"

#include <cstring>

namespace {

const char* const UnitName = "u_jxIniSections";

QUtf8StringView CheckedItemLine(QUtf8StringView line) {
    // The message is only made when the check fails: items are many.
    if (line.isEmpty() || !std::memchr(line.data(), '=', std::size_t(line.size())))
        Assert(false, QStringLiteral("String does not contain \"=\""), UnitName, 37);
    return line;
}

QUtf8StringView CheckedSectionLine(QUtf8StringView line) {
    // The message is only built when the check fails: headers are many.
    if (line.isEmpty() || line.data()[0] != '[')
        Assert(false,
               QStringLiteral("String \"") + Utf8ToString(line) +
                   QStringLiteral("\" does not start with \"[\""),
               UnitName, 55);
    // An empty line has already raised above, so the index is valid. A lone "[" fails here, which
    // makes "[]" the shortest header to pass.
    if (line.data()[line.size() - 1] != ']')
        Assert(false,
               QStringLiteral("String \"") + Utf8ToString(line) +
                   QStringLiteral("\" does not end in \"]\""),
               UnitName, 56);
    return line;
}

} // namespace

void CheckSectionHeader(QUtf8StringView line) {
    CheckedSectionLine(line);
}

TIniItem::TIniItem(const QString& line)
    : TIniEntryAbstract(line) {
    // The check needs the UTF-8 line, so it follows the base's construction; raising here still
    // leaves no item.
    CheckedItemLine(LineView());
}

TIniItem::TIniItem(QUtf8StringView line)
    : TIniEntryAbstract(CheckedItemLine(line)) {}

QString TIniItem::NameOnly() const {
    QByteArray unused;
    return Utf8ToString(NameView(unused));
}

QUtf8StringView TIniItem::NameView(QByteArray& /*storage*/) const {
    const QUtf8StringView line = LineView();
    const void* equals =
        line.isEmpty() ? nullptr : std::memchr(line.data(), '=', std::size_t(line.size()));
    // "a=b=c" gives "a", and "=v" gives an empty name.
    return line.first(equals ? static_cast<const char*>(equals) - line.data() : line.size());
}

TIniSection::TIniSection(const QString& name)
    : TIniEntryAbstract(name) {
    CheckedSectionLine(LineView());
}

TIniSection::TIniSection(QUtf8StringView name)
    : TIniEntryAbstract(CheckedSectionLine(name)) {}

TIniSection::~TIniSection() = default;

QString TIniSection::NameOnly() const {
    QByteArray unused;
    return Utf8ToString(NameView(unused));
}

QUtf8StringView TIniSection::NameView(QByteArray& /*storage*/) const {
    const QUtf8StringView line = LineView();
    // "[Main]" has 6 bytes, so 4 are taken from index 1. The constructors' check keeps this length
    // from going negative.
    return line.sliced(1, line.size() - 2);
}
