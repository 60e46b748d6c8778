#pragma once

#include "libs/jxkit/src/u_jxOptionDescList.h"
#include "libs/jxkit/src/u_jxSortedListTemplate.h"

#include <QString>

// One name under which an option can be given.
class TOptionName final {
public:
    TOptionName(const QString& name, const TOptionDesc* optionDesc)
        : FName(name)
        , FOptionDesc(optionDesc) {}

    const QString& Name() const { return FName; }
    const TOptionDesc* OptionDesc() const { return FOptionDesc; }
    const QString& GetPrimaryName() const { return FOptionDesc->PrimaryName(); }

private:
    QString FName;
    const TOptionDesc* FOptionDesc;
};

// Every name of every option, sorted. Names are case-insensitive except that
// one-character names keep their case: "h" and "H" are two names, "Help" and
// "help" one.
class TOptionNameList final : public TjxSortedObjectList<TOptionName> {
public:
    QString KeyOf(const TOptionName* item) const override { return item->Name(); }
    int CompareKeys(const QString& key1, const QString& key2) const override {
        const int result = CompareTextAscii(key1, key2);
        if (result == 0 && key1.size() == 1)
            return CompareStrOrdinal(key1, key2);
        return result;
    }
    QString ClassName() const override { return QStringLiteral("TOptionNameList"); }
};
