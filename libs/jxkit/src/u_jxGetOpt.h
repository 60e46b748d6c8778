#pragma once

#include "libs/jxkit/src/u_jxOptionDescList.h"
#include "libs/jxkit/src/u_jxOptionFoundList.h"
#include "libs/jxkit/src/u_jxOptionNameList.h"
#include "libs/jxkit/src/u_jxParamDescList.h"
#include "libs/jxkit/src/u_jxParamFoundList.h"
#include "platform/rtl/Exceptions.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

JX_DECLARE_EXCEPTION(EGetOpt, Exception)
JX_DECLARE_EXCEPTION(EUnknownOption, EGetOpt)
JX_DECLARE_EXCEPTION(ETooManyParams, EGetOpt)
JX_DECLARE_EXCEPTION(ETooFewParams, EGetOpt)
JX_DECLARE_EXCEPTION(EOptionValue, EGetOpt)

// The options and positional parameters a program accepts, the check of a
// command line against them, the queries of what was passed and the usage
// texts. Register first, then Parse once, then query.
//
// Option names of two or more characters match ignoring the case of "a" to
// "z"; one-character names match exactly, so "h" and "H" are two names. Any
// name of an option stands for the whole option.
class TGetOpt final {
public:
    // An empty progName stands for the executable's file name without folder
    // and extension.
    explicit TGetOpt(const QString& progName = QString());
    TGetOpt(const TGetOpt&) = delete;
    TGetOpt& operator=(const TGetOpt&) = delete;
    ~TGetOpt();

    const QString& ProgName() const { return FProgName; }
    // The raw command line the last Parse worked on.
    const QString& CmdLine() const { return FCmdLine; }
    const TParamFoundList& ParamsFoundList() const { return FParamsFoundList; }
    const TOptionFoundList& OptionsFoundList() const { return FOptionsFoundList; }

    // The first name is the primary one. An invalid name raises EOptionName
    // and registers nothing; a primary name taken already raises EListError
    // and registers nothing; another name taken already raises EListError and
    // keeps the option with the names before it.
    void RegisterOption(const QStringList& names, const QString& description, bool hasValue);
    void RegisterOption(const QString& name, const QString& description, bool hasValue);
    void RegisterHiddenOption(const QString& name, bool hasValue);
    // "help", "?", "h" and "H" as one option without value.
    void RegisterHelpOptions();
    // Slots are filled in registration order; maxCount -1 means no limit.
    void RegisterParam(const QString& name, const QString& description, int minCount, int maxCount);

    void AddExample(const QString& text);
    int ExampleCount() const;
    QString GetExample(int idx) const;

    // Both take the first token as the program name and leave it out of the
    // positional values. They raise EStateEngineError for a malformed line and
    // an EGetOpt for one that does not fit the registrations.
    void Parse();
    void Parse(const QString& cmdLine);

    // Records an occurrence of the option with that primary name, unchecked.
    void AddOption(const QString& name, const QString& value);

    // Occurrences of the option; their values are appended to values when given.
    // A name that is not registered raises EUnknownOption.
    int OptionPassed(const QString& name, QStringList* values) const;
    // Whether the option occurred exactly once; value then gets its value and
    // is left alone otherwise.
    bool OptionPassed(const QString& name, QString& value) const;
    bool OptionPassed(const QString& name) const;
    // Whether an option named "help" is registered and occurred.
    bool HelpOptionFound() const;

    // Values that filled slots of that name, appended to values when given; a
    // name without a slot counts 0.
    int ParamPassed(const QString& paramName, QStringList* values) const;
    // Whether exactly one value filled that slot; value then gets it.
    bool ParamPassed(const QString& paramName, QString& value) const;

    // The synopsis behind the program name.
    QString GetCmdLineDesc() const;
    QString GetOptionHelp(int indent) const;
    QString GetParamHelp(int indent) const;

private:
    void RegisterOptionDesc(std::unique_ptr<TOptionDesc> desc, const QStringList& names);
    const TOptionName* FindName(const QString& name) const;
    void ParseTokenized(QStringList options, QStringList tokens);
    void CheckCmdLine(const QStringList& options, const QStringList& tokens);
    void CheckParams(const QStringList& tokens);
    void CheckOptions(const QStringList& options);
    std::unique_ptr<TOptionFound> CheckOption(const QString& option) const;
    void AddFound(std::vector<std::unique_ptr<TOptionFound>> found);

    QString FProgName;
    TOptionDescList FOptionDescList;
    TOptionNameList FOptionNameList;
    TParamDescList FParamDescList;
    TParamFoundList FParamsFoundList;
    TOptionFoundList FOptionsFoundList;
    QString FCmdLine;
    QStringList FExamples;
};
