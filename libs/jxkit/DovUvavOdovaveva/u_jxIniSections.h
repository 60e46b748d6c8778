#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

// The line checks of the entry classes: each raises EAssertionFailed unless
// line is one of its kind, and returns it.
namespace jxIniLines {
QUtf8StringView CheckedItemLine(QUtf8StringView line);
QUtf8StringView CheckedSectionLine(QUtf8StringView line);
} // namespace jxIniLines

// An entry whose line Check accepts: a copy of a string or of a C string,
// or a line in text kept elsewhere.
template <QUtf8StringView (*Check)(QUtf8StringView)>
class TCheckedEntry : public TIniEntryAbstract {
public:
    explicit TCheckedEntry(const QString& line)
        : TIniEntryAbstract(line) {
        Check(LineView());
    }
    explicit TCheckedEntry(const char* line)
        : TCheckedEntry(QString::fromUtf8(line)) {}
    explicit TCheckedEntry(QUtf8StringView line)
        : TIniEntryAbstract(Check(line)) {}
};

// One line inside a section that contains "=".
class TIniItem final : public TCheckedEntry<jxIniLines::CheckedItemLine> {
public:
    // Raise EAssertionFailed unless line contains "=".
    using TCheckedEntry::TCheckedEntry;

    // The part before the first "=", not trimmed: "key = v" gives "key ".
    QString NameOnly() const override;
    QUtf8StringView NameView(QByteArray& storage) const override;
};

// One section header line and the section's items, which it owns.
class TIniSection final : public TCheckedEntry<jxIniLines::CheckedSectionLine> {
public:
    // Raise EAssertionFailed unless the line starts with "[" and ends with
    // "]"; the whole name, brackets included, is the line.
    using TCheckedEntry::TCheckedEntry;
    ~TIniSection() override;

    // The line without its brackets, not trimmed: "[ Main ]" gives " Main ".
    QString NameOnly() const override;
    QUtf8StringView NameView(QByteArray& storage) const override;

    TIniEntryList& Items() { return FItems; }
    const TIniEntryList& Items() const { return FItems; }

private:
    TIniEntryList FItems;
};
