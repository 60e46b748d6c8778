#include "libs/jxkit/DovUvavOdovaveva/u_jxIniSections.h"

#include "platform/rtl/TextUnits.h"

#include <algorithm>

namespace {

const char* const UnitName = "u_jxIniSections";

template <typename TLine>
const TLine& CheckedItemLine(const TLine& line) {
    // The message is only made when the check fails: items are many.
    const auto* units = UnitsOf(line);
    if (std::find(units, units + line.size(), u'=') == units + line.size())
        Assert(false, QStringLiteral("String does not contain \"=\""), UnitName, 37);
    return line;
}

template <typename TLine>
const TLine& CheckedSectionLine(const TLine& line) {
    // The message is only built when the check fails: headers are many.
    const auto* units = UnitsOf(line);
    if (line.isEmpty() || units[0] != u'[')
        Assert(false,
               QStringLiteral("String \"") + line + QStringLiteral("\" does not start with \"[\""),
               UnitName, 55);
    if (units[line.size() - 1] != u']')
        Assert(false,
               QStringLiteral("String \"") + line + QStringLiteral("\" does not end in \"]\""),
               UnitName, 56);
    return line;
}

// The part of line before its first "=".
template <typename TView>
TView BeforeEquals(TView line) {
    // Names are short: a plain search beats a call into a vectorised one.
    const auto* units = UnitsOf(line);
    return line.first(std::find(units, units + line.size(), u'=') - units);
}

} // namespace

TIniItem::TIniItem(const QString& line)
    : TIniEntryAbstract(CheckedItemLine(line)) {}

TIniItem::TIniItem(QLatin1StringView line)
    : TIniEntryAbstract(CheckedItemLine(line)) {}

QString TIniItem::NameOnly() const {
    QString unused;
    return NameView(unused).toString();
}

QAnyStringView TIniItem::NameView(QString& /*storage*/) const {
    return VisitText(LineView(), [](auto line) { return QAnyStringView(BeforeEquals(line)); });
}

TIniSection::TIniSection(const QString& name)
    : TIniEntryAbstract(CheckedSectionLine(name)) {}

TIniSection::TIniSection(QLatin1StringView name)
    : TIniEntryAbstract(CheckedSectionLine(name)) {}

TIniSection::~TIniSection() = default;

QString TIniSection::NameOnly() const {
    QString unused;
    return NameView(unused).toString();
}

QAnyStringView TIniSection::NameView(QString& /*storage*/) const {
    return VisitText(LineView(),
                     [](auto line) { return QAnyStringView(line.sliced(1, line.size() - 2)); });
}
