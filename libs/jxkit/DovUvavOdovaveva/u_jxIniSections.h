#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniEntryList.h"

// One line inside a section that contains "=".
class TIniItem final : public TIniEntryAbstract {
public:
    // Raises EAssertionFailed unless line contains "=".
    explicit TIniItem(const QString& line);

    // The part before the first "=", not trimmed: "key = v" gives "key ".
    QString NameOnly() const override;
    QStringView NameView(QString& storage) const override;
};

// One section header line and the section's items, which it owns.
class TIniSection final : public TIniEntryAbstract {
public:
    // Raises EAssertionFailed unless name starts with "[" and ends with "]";
    // the whole name, brackets included, is the line.
    explicit TIniSection(const QString& name);
    ~TIniSection() override;

    // The line without its brackets, not trimmed: "[ Main ]" gives " Main ".
    QString NameOnly() const override;
    QStringView NameView(QString& storage) const override;

    TIniEntryList& Items() { return FItems; }
    const TIniEntryList& Items() const { return FItems; }

    // The comment block written after the last item: the lines that end a
    // file after its last entry. It stays with the section, whatever is sorted.
    // Like the comment it may view text that whoever owns the section keeps.
    QString Closing() const;
    QStringView ClosingView() const { return FClosing; }
    void SetClosing(const QString& value) { FClosing = value; }

private:
    TIniEntryList FItems;
    QString FClosing;
};
