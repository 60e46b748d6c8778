/*
 * Declares the states of a command line tokenizer built as a state machine. A step is handed the
 * shared context and returns a state object through a shared pointer, so the states themselves
 * hold no position or partial token. They differ in their Step and in the name they report; a
 * macro stamps out those that need nothing more, and the error state is written by hand because it
 * also carries a message.
 */
#pragma once

#include "libs/jxkit/src/u_jxCmdLineParser.h"

#include <QLatin1StringView>
#include <QString>

#include <memory>

// Base of the tokenizer's states; the states carry no data of their own
// except the error state's message.
class TEngineStateAbstract : public IEngineState {
public:
    QString GetStateName() const override { return FStateName; }

protected:
    // The view does not own its characters, so the name has to outlive the state; the string
    // literals passed here last as long as the program.
    explicit TEngineStateAbstract(QLatin1StringView stateName)
        : FStateName(stateName) {}

private:
    QLatin1StringView FStateName;
};

// #Name makes the class name the reported one: the entry for TEngineStateDash reports
// "TEngineStateDash". Step is only declared, so each class needs its own definition.
#define JX_DECLARE_ENGINE_STATE(Name)                                                              \
    class Name final : public TEngineStateAbstract {                                               \
    public:                                                                                        \
        Name()                                                                                     \
            : TEngineStateAbstract(QLatin1StringView(#Name)) {}                                    \
        std::shared_ptr<IEngineState> Step(IStateContext& context) override;                       \
    };

JX_DECLARE_ENGINE_STATE(TEngineStateStart)
JX_DECLARE_ENGINE_STATE(TEngineStateExe)
JX_DECLARE_ENGINE_STATE(TEngineStateQuotedExe)
JX_DECLARE_ENGINE_STATE(TEngineStateSpace)
JX_DECLARE_ENGINE_STATE(TEngineStateSpaceNoOptions)
JX_DECLARE_ENGINE_STATE(TEngineStateParam)
JX_DECLARE_ENGINE_STATE(TEngineStateQuotedParam)
JX_DECLARE_ENGINE_STATE(TEngineStateDash)
JX_DECLARE_ENGINE_STATE(TEngineStateDoubleDash)
JX_DECLARE_ENGINE_STATE(TEngineStateShortOption)
JX_DECLARE_ENGINE_STATE(TEngineStateShortSwitch)
JX_DECLARE_ENGINE_STATE(TEngineStateShortParam)
JX_DECLARE_ENGINE_STATE(TEngineStateQuotedShortParam)
JX_DECLARE_ENGINE_STATE(TEngineStateLongOption)
JX_DECLARE_ENGINE_STATE(TEngineStateLongParam)
JX_DECLARE_ENGINE_STATE(TEngineStateQuotedLongParam)

#undef JX_DECLARE_ENGINE_STATE

// Reads nothing; its step raises EStateEngineError with the message.
class TEngineStateError final : public TEngineStateAbstract {
public:
    explicit TEngineStateError(const QString& error)
        : TEngineStateAbstract(QLatin1StringView("TEngineStateError"))
        , FError(error) {}
    std::shared_ptr<IEngineState> Step(IStateContext& context) override;

private:
    QString FError;
};
