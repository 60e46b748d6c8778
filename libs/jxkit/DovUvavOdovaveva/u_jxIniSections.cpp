#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"

#include <algorithm>

namespace {

const char* const UnitName = "u_jxIniSections";

const QString& CheckedItemLine(const QString& line) {
    Assert(std::find(line.cbegin(), line.cend(), u'=') != line.cend(),
           QStringLiteral("String does not contain \"=\""), UnitName, 37);
    return line;
}

const QString& CheckedSectionLine(const QString& line) {
    // The message is only built when the check fails: headers are many.
    if (!line.startsWith(QLatin1Char('[')))
        Assert(false,
               QStringLiteral("String \"") + line + QStringLiteral("\" does not start with \"[\""),
               UnitName, 55);
    if (!line.endsWith(QLatin1Char(']')))
        Assert(false,
               QStringLiteral("String \"") + line + QStringLiteral("\" does not end in \"]\""),
               UnitName, 56);
    return line;
}

} // namespace

TIniItem::TIniItem(const QString& line)
    : TIniEntryAbstract(CheckedItemLine(line)) {}

QString TIniItem::NameOnly() const {
    QString unused;
    return NameView(unused).toString();
}

QStringView TIniItem::NameView(QString& /*storage*/) const {
    // Names are short: a plain search beats a call into a vectorised one.
    const QStringView line = LineView();
    return line.first(std::find(line.begin(), line.end(), u'=') - line.begin());
}

TIniSection::TIniSection(const QString& name)
    : TIniEntryAbstract(CheckedSectionLine(name)) {}

TIniSection::~TIniSection() = default;

QString TIniSection::NameOnly() const {
    QString unused;
    return NameView(unused).toString();
}

QStringView TIniSection::NameView(QString& /*storage*/) const {
    return LineView().sliced(1, LineView().size() - 2);
}

QString TIniSection::Closing() const {
    // A view into text kept elsewhere has no capacity: the copy is the section's own.
    if (FClosing.capacity() == 0 && !FClosing.isEmpty())
        return QString(FClosing.constData(), FClosing.size());
    return FClosing;
}
