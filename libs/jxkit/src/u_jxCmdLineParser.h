#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

#include <memory>

JX_DECLARE_EXCEPTION(EStateEngineError, Exception)

// What the tokenizer's states see of a run.
class IStateContext {
public:
    virtual ~IStateContext() = default;
    // The next character, or the character with code 0 once the input is used up.
    virtual QChar ReadChar() = 0;
    virtual void AppendOptionChar(QChar c) = 0;
    virtual void AppendParamChar(QChar c) = 0;
    // Emits the open token as an option "name=value" or as a positional token.
    virtual void EndToken() = 0;
};

// What the parser takes from a finished run.
class IContextResults {
public:
    virtual ~IContextResults() = default;
    virtual void CopyOptions(QStringList& list) const = 0;
    virtual void CopyParams(QStringList& list) const = 0;
};

// One state of the tokenizer.
class IEngineState {
public:
    virtual ~IEngineState() = default;
    // Acts on the input and returns the next state, or none when finished.
    virtual std::shared_ptr<IEngineState> Step(IStateContext& context) = 0;
    virtual QString GetStateName() const = 0;
};

// The data of one tokenizer run.
class TEngineContext final : public IStateContext, public IContextResults {
public:
    explicit TEngineContext(const QString& input);

    QChar ReadChar() override;
    void AppendOptionChar(QChar c) override;
    void AppendParamChar(QChar c) override;
    void EndToken() override;

    void CopyOptions(QStringList& list) const override;
    void CopyParams(QStringList& list) const override;

    const QStringList& Options() const { return FOptions; }
    const QStringList& Params() const { return FParams; }

private:
    qsizetype FReadIdx = 0;
    QString FInput;
    QString FOption;
    QString FParameter;
    QStringList FOptions;
    QStringList FParams;
};

// Splits a raw command line (program name first) into options and positional
// tokens. Called on the class; it holds no data.
class TCmdLineParser final {
public:
    TCmdLineParser() = delete;

    // Replaces options ("name=value" each) and params (program name first) with
    // what cmdLine holds; raises EStateEngineError and leaves both unchanged on
    // an invalid character.
    static void Execute(const QString& cmdLine, QStringList& options, QStringList& params);
    // The same for the command line of the running process.
    static void Execute(QStringList& options, QStringList& params);

    // Splits a raw command line into the program name and the rest, both
    // trimmed, quotes kept.
    static void SplitCommandline(const QString& commandline, QString& progname,
                                 QString& parameters);
    // The same for the command line of the running process.
    static void SplitCommandline(QString& progname, QString& parameters);
};
