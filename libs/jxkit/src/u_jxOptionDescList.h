#pragma once

#include "libs/jxkit/src/u_jxSortedListTemplate.h"
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

JX_DECLARE_EXCEPTION(EOptionDesc, Exception)
JX_DECLARE_EXCEPTION(EOptionName, EOptionDesc)

// One registered option: its names (the primary one first), its help line and
// whether it takes a value.
class TOptionDesc final {
public:
    // names must not be empty; an invalid name raises EOptionName.
    TOptionDesc(const QStringList& names, const QString& description, bool hasValue, bool isHidden);
    TOptionDesc(const TOptionDesc&) = delete;
    TOptionDesc& operator=(const TOptionDesc&) = delete;

    // Hidden options are accepted but left out of help and synopsis.
    bool isHidden() const { return FIsHidden; }
    void SetIsHidden(bool value) { FIsHidden = value; }
    const QString& PrimaryName() const { return FPrimaryName; }
    bool HasValue() const { return FHasValue; }

    // The help entry: one line per name, the description behind the last
    // one, its " : " aligned to indent where the name leaves room.
    QString GetDescription(int indent) const;

    // Raises EOptionName unless name starts with an ASCII letter, digit or "?"
    // and goes on with ASCII letters, digits, "-" and "_".
    static void ValidateName(const QString& name);

private:
    QString FormatName(const QString& name) const;

    bool FIsHidden;
    QString FPrimaryName;
    QString FDescription;
    bool FHasValue;
    QStringList FNames;
};

// The registered options by primary name, case-insensitive, no duplicates.
class TOptionDescList final : public TjxSortedObjectList<TOptionDesc> {
public:
    QString KeyOf(const TOptionDesc* item) const override { return item->PrimaryName(); }
    int CompareKeys(const QString& key1, const QString& key2) const override {
        return CompareTextAscii(key1, key2);
    }
    QString ClassName() const override { return QStringLiteral("TOptionDescList"); }

    // Number of options that are not hidden.
    int NonHiddenCount() const;
};
