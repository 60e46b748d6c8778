#pragma once

#include "libs/jxkit/src/u_jxListTemplate.h"
#include "libs/jxkit/src/u_jxParamDescList.h"

#include <QString>

// One positional value and the slot it filled.
class TParamFound final {
public:
    TParamFound(const TParamDesc* paramDesc, const QString& value)
        : FValue(value)
        , FParamDesc(paramDesc) {}

    const QString& Value() const { return FValue; }
    const TParamDesc* ParamDesc() const { return FParamDesc; }

private:
    QString FValue;
    const TParamDesc* FParamDesc;
};

// The positional values in command-line order.
class TParamFoundList final : public TjxObjectList<TParamFound> {};
