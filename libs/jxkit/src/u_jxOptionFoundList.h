#pragma once

#include "libs/jxkit/src/u_jxOptionDescList.h"
#include "libs/jxkit/src/u_jxSortedListTemplate.h"

#include <QString>

// One occurrence of an option on the command line: the registered name that
// matched and the value (empty for options without one).
class TOptionFound final {
public:
    TOptionFound(const TOptionDesc* option, const QString& name, const QString& value)
        : FOption(option)
        , FName(name)
        , FValue(value) {}

    const QString& Name() const { return FName; }
    const QString& Value() const { return FValue; }
    const QString& GetPrimaryName() const { return FOption->PrimaryName(); }

private:
    const TOptionDesc* FOption;
    QString FName;
    QString FValue;
};

// The occurrences by the primary name of their option, case-insensitive.
class TOptionFoundList final : public TjxSortedObjectList<TOptionFound> {
public:
    QString KeyOf(const TOptionFound* item) const override { return item->GetPrimaryName(); }
    int CompareKeys(const QString& key1, const QString& key2) const override {
        return CompareTextAscii(key1, key2);
    }
    QString ClassName() const override { return QStringLiteral("TOptionFoundList"); }
};
