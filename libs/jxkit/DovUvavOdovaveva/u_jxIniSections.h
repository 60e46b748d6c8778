#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

// One line inside a section that contains "=".
class TIniItem final : public TIniEntryAbstract {
public:
    // Raises EAssertionFailed unless line contains "=".
    explicit TIniItem(const QString& line);
    // The same for a line in text kept elsewhere.
    explicit TIniItem(const char* line)
        : TIniItem(QString::fromUtf8(line)) {}
    explicit TIniItem(QUtf8StringView line);

    // The part before the first "=", not trimmed: "key = v" gives "key ".
    QString NameOnly() const override;
    QUtf8StringView NameView(QByteArray& storage) const override;
};

// One section header line and the section's items, which it owns.
class TIniSection final : public TIniEntryAbstract {
public:
    // Raises EAssertionFailed unless name starts with "[" and ends with "]";
    // the whole name, brackets included, is the line.
    explicit TIniSection(const QString& name);
    // The same for a line in text kept elsewhere.
    explicit TIniSection(const char* line)
        : TIniSection(QString::fromUtf8(line)) {}
    explicit TIniSection(QUtf8StringView name);
    ~TIniSection() override;

    // The line without its brackets, not trimmed: "[ Main ]" gives " Main ".
    QString NameOnly() const override;
    QUtf8StringView NameView(QByteArray& storage) const override;

    TIniEntryList& Items() { return FItems; }
    const TIniEntryList& Items() const { return FItems; }

private:
    TIniEntryList FItems;
};

// Raises what making a section of line raises, if anything.
void CheckSectionHeader(QUtf8StringView line);
