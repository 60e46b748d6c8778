/*
 * Keeps the options and parameters a program registers, checks a command line against them and
 * records what matched for later queries. Each name record points to a description held in another
 * list, so the names of one option lead to the same primary name. Parsing splits the line, drops
 * the first token, gives the rest to the parameter slots and then checks the options. The found
 * lists are added to and not emptied, so a second parse would pile onto the first.
 */
#include "libs/jxkit/src/u_jxGetOpt.h"

#include "libs/jxkit/src/u_jxCmdLineParser.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/CommandLine.h"
#include "platform/os/ExecutablePath.h"
#include "platform/rtl/Format.h"

#include <QFileInfo>

#include <algorithm>

namespace {

QString TrLib(const char* text) {
    return TranslateLibText(QString::fromUtf8(text));
}

QString DefaultProgName() {
    // Only the last extension goes: "tool.v2.exe" gives "tool.v2".
    return QFileInfo(ExecutableFileName()).completeBaseName();
}

} // namespace

TGetOpt::TGetOpt(const QString& progName)
    : FProgName(progName.isEmpty() ? DefaultProgName() : progName) {
    // An option may occur several times on a line, and OptionPassed counts one record for each
    // occurrence.
    FOptionsFoundList.SetDuplicates(dupAccept);
}

TGetOpt::~TGetOpt() = default;

void TGetOpt::RegisterOption(const QStringList& names, const QString& description, bool hasValue) {
    RegisterOptionDesc(std::make_unique<TOptionDesc>(names, description, hasValue, false), names);
}

void TGetOpt::RegisterOption(const QString& name, const QString& description, bool hasValue) {
    RegisterOption(QStringList{name}, description, hasValue);
}

void TGetOpt::RegisterHiddenOption(const QString& name, bool hasValue) {
    // The empty description stays out of the help because GetOptionHelp skips hidden options; on
    // the command line the option is checked like the others.
    RegisterOptionDesc(std::make_unique<TOptionDesc>(QStringList{name}, QString(), hasValue, true),
                       {name});
}

void TGetOpt::RegisterHelpOptions() {
    // The four names share one description, so HelpOptionFound, which asks for "help", also counts
    // "?", "h" and "H".
    RegisterOption(QStringList{QStringLiteral("help"), QStringLiteral("?"), QStringLiteral("h"),
                               QStringLiteral("H")},
                   TrLib("display parameter help"), false);
}

void TGetOpt::RegisterOptionDesc(std::unique_ptr<TOptionDesc> desc, const QStringList& names) {
    // Taken before the move empties desc. The name records keep this plain pointer, so the list
    // that owns the description has to outlive them.
    const TOptionDesc* option = desc.get();
    FOptionDescList.Add(std::move(desc));
    for (const QString& name : names)
        FOptionNameList.Add(std::make_unique<TOptionName>(name, option));
}

void TGetOpt::RegisterParam(const QString& name, const QString& description, int minCount,
                            int maxCount) {
    FParamDescList.Add(std::make_unique<TParamDesc>(name, description, minCount, maxCount));
}

void TGetOpt::AddExample(const QString& text) {
    FExamples.append(text);
}

int TGetOpt::ExampleCount() const {
    return int(FExamples.size());
}

QString TGetOpt::GetExample(int idx) const {
    // An index outside the list gives an empty string, not an error.
    return FExamples.value(idx);
}

void TGetOpt::Parse() {
    Parse(ProcessCommandLine());
}

void TGetOpt::Parse(const QString& cmdLine) {
    // Stored before the split, so CmdLine() shows the line even when the tokenizer raises.
    FCmdLine = cmdLine;
    QStringList options;
    QStringList tokens;
    TCmdLineParser::Execute(FCmdLine, options, tokens);
    ParseTokenized(std::move(options), std::move(tokens));
}

// The tokenizer reads the first token as the program name; it is no value.
void TGetOpt::ParseTokenized(QStringList options, QStringList tokens) {
    // removeFirst needs a non-empty list, and a line may yield no tokens.
    if (!tokens.isEmpty())
        tokens.removeFirst();
    CheckCmdLine(options, tokens);
}

void TGetOpt::CheckCmdLine(const QStringList& options, const QStringList& tokens) {
    // Parameters go first: when they do not fit, the exception leaves before CheckOptions runs,
    // and none of this line's options is recorded.
    CheckParams(tokens);
    CheckOptions(options);
}

// Fills the slots greedily in registration order: a slot takes tokens up to its maximum before the
// next one gets any. With slots A (1 to 1) and B (1 to no limit), the tokens x, y, z give x to A,
// and y and z to B. A slot without limit leaves nothing for the slots behind it.
void TGetOpt::CheckParams(const QStringList& tokens) {
    const auto tooFew = [](const TParamDesc* slot) {
        return ETooFewParams(Format(TrLib("There are not enough %s parameters (min: %d)"),
                                    {slot->Name(), slot->MinCount()}));
    };
    int i = 0;
    qsizetype j = 0;
    while (j < tokens.size()) {
        // Two slots of at most one value each and three tokens end here, with i and j both 2.
        if (i >= FParamDescList.Count())
            throw ETooManyParams(TrLib("There are too many parameters."));
        const TParamDesc* slot = FParamDescList.Items(i);
        int taken = 0;
        while ((slot->MaxCount() == -1 || taken < slot->MaxCount()) && j < tokens.size()) {
            FParamsFoundList.Add(std::make_unique<TParamFound>(slot, tokens.at(j)));
            ++taken;
            ++j;
        }
        if (taken < slot->MinCount())
            throw tooFew(slot);
        ++i;
    }
    // Slots that no token reached are acceptable only with a minimum of 0. A line without values
    // comes straight here.
    for (; i < FParamDescList.Count(); ++i)
        if (FParamDescList.Items(i)->MinCount() > 0)
            throw tooFew(FParamDescList.Items(i));
}

// The records of the options checked before a failure stay found.
void TGetOpt::CheckOptions(const QStringList& options) {
    std::vector<std::unique_ptr<TOptionFound>> found;
    found.reserve(std::size_t(options.size()));
    try {
        for (const QString& option : options)
            found.push_back(CheckOption(option));
    } catch (...) {
        // A query still works after a rejected option: "help" followed by an unknown name is
        // recorded before the exception goes on.
        AddFound(std::move(found));
        throw;
    }
    AddFound(std::move(found));
}

std::unique_ptr<TOptionFound> TGetOpt::CheckOption(const QString& option) const {
    // The first "=" splits, so "out=a=b" is the name "out" with the value "a=b".
    const qsizetype eq = option.indexOf(u'=');
    const QString typed = eq < 0 ? option : option.left(eq);
    const QString value = eq < 0 ? QString() : option.mid(eq + 1);
    const TOptionName* name = FindName(typed);
    if (name == nullptr)
        throw EUnknownOption(Format(TrLib("Option %s is unknown"), {typed}));
    const TOptionDesc* desc = name->OptionDesc();
    // An empty value counts as none: "out=" fails like "out" for an option that needs a value,
    // while "help=" passes for one that takes none.
    if (desc->HasValue() && value.isEmpty())
        throw EOptionValue(Format(TrLib("Option %s requires a value."), {name->Name()}));
    if (!desc->HasValue() && !value.isEmpty())
        throw EOptionValue(Format(TrLib("Option %s does not accept a value."), {name->Name()}));
    return std::make_unique<TOptionFound>(desc, name->Name(), value);
}

// Added in the order of their keys (stable, so each option's occurrences keep
// their command-line order), every record lands behind the equal ones at the
// end of the list: the same list as adding them one by one, without moving
// the list's tail for each record of a long command line.
void TGetOpt::AddFound(std::vector<std::unique_ptr<TOptionFound>> found) {
    // The list's own comparison is used, so the batch has the same order as the list. The options
    // b=1, a, b=2 become a, b=1, b=2.
    std::stable_sort(found.begin(), found.end(), [this](const auto& a, const auto& b) {
        return FOptionsFoundList.CompareKeys(a->GetPrimaryName(), b->GetPrimaryName()) < 0;
    });
    for (std::unique_ptr<TOptionFound>& record : found)
        FOptionsFoundList.Add(std::move(record));
}

const TOptionName* TGetOpt::FindName(const QString& name) const {
    // Null stands for a name that is not registered; CheckOption, OptionPassed and HelpOptionFound
    // test for it.
    TOptionName* found = nullptr;
    FOptionNameList.Find(name, found);
    return found;
}

void TGetOpt::AddOption(const QString& name, const QString& value) {
    TOptionDesc* desc = nullptr;
    // This searches the descriptions, not the names, and the value is not compared with HasValue
    // as CheckOption does.
    if (!FOptionDescList.Find(name, desc))
        throw Exception(Format(TrLib("Unknown option %s"), {name}));
    FOptionsFoundList.Add(std::make_unique<TOptionFound>(desc, name, value));
}

int TGetOpt::OptionPassed(const QString& name, QStringList* values) const {
    const TOptionName* registered = FindName(name);
    if (registered == nullptr)
        throw EUnknownOption(Format(TrLib("%s is not a registered option."), {name}));
    const QString& primary = registered->GetPrimaryName();
    int idx = 0;
    // Records with equal keys lie side by side, so counting runs forward from idx to the first
    // different key. With the keys a, b, b, c and b asked for, it starts at 1, stops at 3 and
    // returns 2.
    if (!FOptionsFoundList.Find(primary, idx))
        return 0;
    int count = 0;
    for (; idx < FOptionsFoundList.Count(); ++idx) {
        const TOptionFound* found = FOptionsFoundList.Items(idx);
        if (FOptionsFoundList.CompareKeys(found->GetPrimaryName(), primary) != 0)
            break;
        ++count;
        if (values != nullptr)
            values->append(found->Value());
    }
    return count;
}

bool TGetOpt::OptionPassed(const QString& name, QString& value) const {
    QStringList values;
    if (OptionPassed(name, &values) != 1)
        return false;
    value = values.first();
    return true;
}

bool TGetOpt::OptionPassed(const QString& name) const {
    return OptionPassed(name, nullptr) == 1;
}

bool TGetOpt::HelpOptionFound() const {
    const QString help = QStringLiteral("help");
    // FindName goes first because OptionPassed raises for an unregistered name. Help given twice
    // still counts, unlike in the forms that want exactly one occurrence.
    return FindName(help) != nullptr && OptionPassed(help, nullptr) > 0;
}

int TGetOpt::ParamPassed(const QString& paramName, QStringList* values) const {
    int count = 0;
    // The comparison is by name, so slots sharing a name are counted together. The values come out
    // in command-line order, as CheckParams added them.
    for (const TParamFound* found : FParamsFoundList) {
        if (CompareTextAscii(found->ParamDesc()->Name(), paramName) != 0)
            continue;
        ++count;
        if (values != nullptr)
            values->append(found->Value());
    }
    return count;
}

bool TGetOpt::ParamPassed(const QString& paramName, QString& value) const {
    QStringList values;
    if (ParamPassed(paramName, &values) != 1)
        return false;
    value = values.first();
    return true;
}

QString TGetOpt::GetCmdLineDesc() const {
    QString text;
    // A program with hidden options alone shows no "[options]".
    if (FOptionDescList.NonHiddenCount() > 0)
        text = TrLib("[options]");
    for (const TParamDesc* slot : FParamDescList) {
        if (!text.isEmpty())
            text += u' ';
        text += slot->GetCmdMask();
    }
    return text;
}

QString TGetOpt::GetOptionHelp(int indent) const {
    QStringList entries;
    for (const TOptionDesc* desc : FOptionDescList)
        if (!desc->isHidden())
            entries.append(desc->GetDescription(indent));
    // Joining puts line ends between the entries only; the last one has none.
    return entries.join(QStringLiteral("\r\n"));
}

QString TGetOpt::GetParamHelp(int indent) const {
    QStringList entries;
    for (const TParamDesc* slot : FParamDescList)
        entries.append(slot->GetDescription(indent));
    return entries.join(QStringLiteral("\r\n"));
}
