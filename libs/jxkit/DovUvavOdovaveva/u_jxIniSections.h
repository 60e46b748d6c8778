#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

// One line inside a section that contains "=".
class TIniItem final : public TIniEntryAbstract {
public:
    // Raises EAssertionFailed unless line contains "=".
    explicit TIniItem(const QString& line);
    // The same for a line of ASCII characters in text kept elsewhere.
    explicit TIniItem(QLatin1StringView line);

    // The part before the first "=", not trimmed: "key = v" gives "key ".
    QString NameOnly() const override;
    QAnyStringView NameView(QString& storage) const override;
};

// One section header line and the section's items, which it owns.
class TIniSection final : public TIniEntryAbstract {
public:
    // Raises EAssertionFailed unless name starts with "[" and ends with "]";
    // the whole name, brackets included, is the line.
    explicit TIniSection(const QString& name);
    // The same for a line of ASCII characters in text kept elsewhere.
    explicit TIniSection(QLatin1StringView name);
    ~TIniSection() override;

    // The line without its brackets, not trimmed: "[ Main ]" gives " Main ".
    QString NameOnly() const override;
    QAnyStringView NameView(QString& storage) const override;

    TIniEntryList& Items() { return FItems; }
    const TIniEntryList& Items() const { return FItems; }

private:
    TIniEntryList FItems;
};
