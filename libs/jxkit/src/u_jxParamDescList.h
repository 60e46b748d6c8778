#pragma once

#include "libs/jxkit/src/u_jxListTemplate.h"

#include <QString>

// One slot for positional parameters: how many values it needs at least and
// takes at most (-1: no limit).
class TParamDesc final {
public:
    TParamDesc(const QString& name, const QString& description, int minCount, int maxCount)
        : FName(name)
        , FDescription(description)
        , FMinCount(minCount)
        , FMaxCount(maxCount) {}

    const QString& Name() const { return FName; }
    const QString& Description() const { return FDescription; }
    int MinCount() const { return FMinCount; }
    int MaxCount() const { return FMaxCount; }

    // The slot as the synopsis shows it: "Name", "Name..." when it takes more
    // than one value, in brackets when it may stay empty.
    QString GetCmdMask() const;
    // The help entry: the name, " : " aligned to indent where the name leaves
    // room, the description.
    QString GetDescription(int indent) const;

private:
    QString FName;
    QString FDescription;
    qint32 FMinCount;
    qint32 FMaxCount;
};

// The slots in registration order.
class TParamDescList final : public TjxObjectList<TParamDesc> {};
