// The command line: bytes -> QString (UTF-8, or the 8-bit code page) ->
// TCmdLineParser and TGetOpt with the program's registrations -> queries and
// help texts. Both are held against a model written from the tokenizer's
// transition table and the rules of the check; messages are compared while no
// catalog translates them. With an option of a file-list mode (check, diff,
// inplace) among the options, SrcFile takes every parameter.
#include "fuzz/FuzzSupport.h"
#include "libs/jxkit/src/u_jxCmdLineParser.h"
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "platform/gettext/Gettext.h"
#include "platform/rtl/CodePage.h"
#include "src/u_FormatterModes.h"

#include <optional>
#include <vector>

namespace {

// ---- The tokenizer's transition table, state by state ------------------------

enum State {
    // The table has one state per reading position. A quoted state differs from its plain partner
    // only in that blanks do not end the token there.
    Start,
    Exe,
    QuotedExe,
    Space,
    // Reached once a parameter, or the value of a short option, has ended at a blank. A "-" here
    // starts an ordinary parameter, and no transition leads back to Space.
    SpaceNoOptions,
    Param,
    QuotedParam,
    Dash,
    DoubleDash,
    ShortOption,
    ShortSwitch,
    ShortParam,
    QuotedShortParam,
    LongOption,
    LongParam,
    QuotedLongParam,
    Stopped
};

// Each option is stored as "name=value", with the "=" present even when no value was given. The
// first parameter is the program name. When error is set, the lists hold only what was complete
// before the failure.
struct Tokens {
    QStringList options;
    QStringList params;
    std::optional<QChar> error; // the invalid character
};

// ASCII only, on purpose narrower than QChar::isLetterOrNumber: a letter such as "é" right after a
// dash is an invalid character.
bool IsLetterOrDigit(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Runs the table one character at a time, with a code of 0 standing for the end of the line. For
// "prog -a b c" it gives the option "a=b" and the parameters "prog" and "c".
Tokens ModelTokenize(const QString& line) {
    Tokens out;
    QString option;
    QString param;
    // A non-empty option name decides which list the token goes to. That works because both dash
    // states store a character of the name before any state can call this. Both buffers must be
    // emptied, or the next parameter would be taken for an option.
    const auto end = [&] {
        if (!option.isEmpty())
            out.options.append(option + u'=' + param);
        else
            out.params.append(param);
        option.clear();
        param.clear();
    };
    // The line ends at its first character with code 0.
    const qsizetype nul = line.indexOf(QChar(0));
    const QString input = nul < 0 ? line : line.left(nul);
    State state = Start;
    // The index may run past the input, where each step reads another 0. For "a" the 0 at index 1
    // ends the token and moves to Space, and a second 0 at index 2 reaches Stopped.
    for (qsizetype i = 0; state != Stopped; ++i) {
        const char16_t c = i < input.size() ? input[i].unicode() : 0;
        const auto fail = [&] {
            out.error = QChar(c);
            return out;
        };
        const bool isEnd = c == 0;
        switch (state) {
        // Leading blanks are skipped. A line that is empty or all blanks stops here and leaves
        // even the program name out of params.
        case Start:
            if (isEnd)
                state = Stopped;
            else if (c != u' ') {
                param += QChar(c);
                state = c == u'"' ? QuotedExe : Exe;
            }
            break;
        case Exe:
        case Param:
            if (isEnd || c == u' ') {
                end();
                // After the program name options may follow, after any other parameter they may
                // not: "prog a -b" gives the parameters "prog", "a" and "-b".
                state = state == Exe ? Space : SpaceNoOptions;
            } else {
                param += QChar(c);
                if (c == u'"')
                    state = state == Exe ? QuotedExe : QuotedParam;
            }
            break;
        case QuotedExe:
        case QuotedParam:
        case QuotedShortParam:
        case QuotedLongParam:
            // A quote still open at the end of the line is an error, and the character reported is
            // the one with code 0.
            if (isEnd)
                return fail();
            param += QChar(c);
            // The closing quote does not end the token, it only goes back to the plain state. So
            // "a b"c stays one parameter, with its quotes kept.
            if (c == u'"')
                state = state == QuotedExe          ? Exe
                        : state == QuotedParam      ? Param
                        : state == QuotedShortParam ? ShortParam
                                                    : LongParam;
            break;
        case Space:
        case SpaceNoOptions:
            if (isEnd)
                state = Stopped;
            else if (c == u' ')
                ;
            else if (c == u'-' && state == Space)
                state = Dash;
            else {
                param += QChar(c);
                state = c == u'"' ? QuotedParam : Param;
            }
            break;
        case Dash:
            // A lone "-" fails on whatever follows it, the end of the line included. "?" is
            // accepted only here, as a short name, and not after "--".
            if (c == u'-')
                state = DoubleDash;
            else if (IsLetterOrDigit(c) || c == u'?') {
                option += QChar(c);
                state = ShortOption;
            } else
                return fail();
            break;
        case DoubleDash:
            if (!IsLetterOrDigit(c))
                return fail();
            option += QChar(c);
            state = LongOption;
            break;
        case ShortOption:
            // A short name is exactly one character, so "-ab" fails on the "b". A "+" or "-" right
            // after the name becomes its value: "-a+" gives "a=+".
            if (isEnd) {
                end();
                state = Space;
            } else if (c == u' ')
                state = ShortParam;
            else if (c == u'-' || c == u'+') {
                param += QChar(c);
                state = ShortSwitch;
            } else
                return fail();
            break;
        case ShortSwitch:
            if (!isEnd && c != u' ')
                return fail();
            end();
            state = Space;
            break;
        case ShortParam:
            // One blank has already been passed, so a second one closes the option with an empty
            // value: "-a  b" gives the option "a=" and the parameter "b".
            if (isEnd || c == u' ') {
                end();
                // Unlike the end of a long option, this closes the option part of the line: in "-a
                // b -c" the "-c" is a parameter.
                state = SpaceNoOptions;
            } else if (c == u'-') {
                // A "-" ends the value wherever it stands outside quotes, not only at its start.
                // "-a -b" gives "a=" and "b=", and "-a b-c" gives "a=b" and "c=".
                end();
                state = Dash;
            } else {
                param += QChar(c);
                if (c == u'"')
                    state = QuotedShortParam;
            }
            break;
        case LongOption:
            // Only the first character of a long name is limited to letters and digits. Later ones
            // may be anything except a blank, a quote of either kind or "=", so "--a-b" is one
            // name.
            if (isEnd || c == u' ') {
                end();
                state = Space;
            } else if (c == u'"' || c == u'\'')
                return fail();
            else if (c == u'=')
                state = LongParam;
            else
                option += QChar(c);
            break;
        case LongParam:
            // Further "=" characters belong to the value, so "--a=b=c" gives "a=b=c". "--a=" and
            // "--a" both give "a=" and cannot be told apart later.
            if (isEnd || c == u' ') {
                end();
                state = Space;
            } else {
                param += QChar(c);
                if (c == u'"')
                    state = QuotedLongParam;
            }
            break;
        case Stopped:
            break;
        }
    }
    return out;
}

// ---- The program's registrations and the rules of the check ------------------

struct ModelOption {
    QStringList names;
    bool hasValue;
};

// The order is part of the contract: the index constants below, the help entry at 0 and the
// per-option lists in Outcome all count by position. An entry put in the middle shifts them.
const std::vector<ModelOption>& ModelOptions() {
    static const std::vector<ModelOption> options = {
        {{"help", "?", "h", "H"}, false},
        {{"StartupLog"}, true},
        {{"SortSections"}, true},
        {{"SortItems"}, true},
        {{"template"}, true},
        {{"check"}, false},
        {{"diff"}, false},
        {{"inplace"}, false},
        {{"LineBreaks"}, true},
        {{"version"}, false},
    };
    return options;
}

// The options of the file-list modes and of the version, by their index above.
constexpr std::size_t kFirstModeOption = 5;
// The three modes must stay next to each other and in the order of TFileListMode, since
// CheckGetOpt casts the offset straight to that type.
constexpr std::size_t kModeOptionCount = 3;
constexpr std::size_t kVersionOption = 9;

// Letters "a" to "z" folded for names of two or more characters.
bool NameMatches(const QString& typed, const QString& registered) {
    if (typed.size() != registered.size())
        return false;
    // One-character names are compared exactly, which is why "h" and "H" are listed separately.
    if (typed.size() == 1)
        return typed == registered;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Only ASCII letters are folded, "a" (97) to "A" (65). A locale-aware or full Unicode
        // comparison would accept names that this rule keeps apart.
        const auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        if (fold(typed[i].unicode()) != fold(registered[i].unicode()))
            return false;
    }
    return true;
}

// The option and registered name that a typed name stands for.
std::optional<std::pair<std::size_t, QString>> ModelFind(const QString& typed) {
    // The registered spelling is returned along with the index because the messages about values
    // quote it instead of the typed one.
    for (std::size_t o = 0; o < ModelOptions().size(); ++o)
        for (const QString& name : ModelOptions()[o].names)
            if (NameMatches(typed, name))
                return std::make_pair(o, name);
    return std::nullopt;
}

// Whether an option of a file-list mode stands among the options the
// tokenizer found, valid or not.
bool ModelTakesFileList(const Tokens& tokens) {
    // The lists are incomplete after a failed run, so nothing is concluded from them.
    if (tokens.error)
        return false;
    for (const QString& option : tokens.options) {
        const auto found = ModelFind(option.section(u'=', 0, 0));
        if (found && found->first >= kFirstModeOption &&
            found->first < kFirstModeOption + kModeOptionCount)
            return true;
    }
    return false;
}

// What TGetOpt should report for a line. The fields values, params and fileList are compared only
// when className is empty.
struct Outcome {
    QString className; // empty: success
    QString message;
    std::vector<QStringList> values; // per option, in command-line order
    QStringList params;
    bool fileList = false;
};

// The first broken rule decides the outcome, so the order of the steps matters: tokenizer error,
// number of parameters, then the options from left to right. "prog --nope a b c" therefore expects
// ETooManyParams, not EUnknownOption.
Outcome ModelCheck(const Tokens& tokens) {
    Outcome out;
    out.values.resize(ModelOptions().size());
    if (tokens.error) {
        out.className = QStringLiteral("EStateEngineError");
        out.message =
            QStringLiteral("Invalid character \"") + *tokens.error + QStringLiteral("\".");
        return out;
    }
    // Drops the program name. For a blank line the list is empty already and stays so.
    out.params = tokens.params.mid(1);
    out.fileList = ModelTakesFileList(tokens);
    // Two is the sum of the maxima that Register gives SrcFile and DestFile outside the file-list
    // modes.
    if (out.params.size() > 2 && !out.fileList) {
        out.className = QStringLiteral("ETooManyParams");
        out.message = QStringLiteral("There are too many parameters.");
        return out;
    }
    for (const QString& option : tokens.options) {
        // The first "=" is the separator, so a value may contain more of them: "a=b=c" is the name
        // "a" with the value "b=c".
        const qsizetype eq = option.indexOf(u'=');
        const QString typed = eq < 0 ? option : option.left(eq);
        const QString value = eq < 0 ? QString() : option.mid(eq + 1);
        const auto found = ModelFind(typed);
        if (!found) {
            out.className = QStringLiteral("EUnknownOption");
            out.message = QStringLiteral("Option ") + typed + QStringLiteral(" is unknown");
            return out;
        }
        const bool hasValue = ModelOptions()[found->first].hasValue;
        // One comparison covers both faults: a value is required and empty, or not accepted and
        // present. "-h+" and "-h file" both fail here, as the tokenizer gives "h" the value "+" or
        // "file".
        if (hasValue == value.isEmpty()) {
            out.className = QStringLiteral("EOptionValue");
            out.message = QStringLiteral("Option ") + found->second +
                          (hasValue ? QStringLiteral(" requires a value.")
                                    : QStringLiteral(" does not accept a value."));
            return out;
        }
        out.values[found->first].append(value);
    }
    return out;
}

// ---- The units themselves ---------------------------------------------------

// As the program registers for the command line line.
void Register(TGetOpt& getOpt, const QString& line) {
    getOpt.RegisterHelpOptions();
    getOpt.RegisterOption(QStringLiteral("StartupLog"), QStringLiteral("log start-up"), true);
    getOpt.RegisterOption(QStringLiteral("SortSections"), QStringLiteral("sort sections"), true);
    getOpt.RegisterOption(QStringLiteral("SortItems"), QStringLiteral("sort items"), true);
    getOpt.RegisterOption(QStringLiteral("template"), QStringLiteral("template file"), true);
    RegisterFormatterModeOptions(getOpt);
    // The limit depends on the line, so it has to be known before Parse runs. ModelTakesFileList
    // is the model's answer to the same question.
    getOpt.RegisterParam(QStringLiteral("SrcFile"), QStringLiteral("source"), 0,
                         CommandLineTakesFileList(line) ? -1 : 1);
    getOpt.RegisterParam(QStringLiteral("DestFile"), QStringLiteral("destination"), 0, 1);
}

QString Describe(const QStringList& options, const QStringList& params) {
    return QStringLiteral("options ") + Fuzz::Escaped(options) + QStringLiteral(" params ") +
           Fuzz::Escaped(params);
}

// Compares one tokenizer run with the model in both directions: a line accepted against the table
// is as much a failure as one refused against it.
void CheckTokenizer(const QString& line, const Tokens& model, bool untranslated) {
    QStringList options{QStringLiteral("untouched")};
    QStringList params{QStringLiteral("untouched")};
    try {
        TCmdLineParser::Execute(line, options, params);
        // The detail may read *model.error because FUZZ_CHECK evaluates it only when the condition
        // is false, that is, when the error is set.
        FUZZ_CHECK(!model.error, QStringLiteral("accepted, the table fails on ") +
                                     Fuzz::Escaped(QString(*model.error)) + QStringLiteral(": ") +
                                     Describe(options, params));
        FUZZ_CHECK(options == model.options && params == model.params,
                   Describe(options, params) + QStringLiteral(", the table gives ") +
                       Describe(model.options, model.params));
    } catch (const EStateEngineError& e) {
        FUZZ_CHECK(model.error, QStringLiteral("refused: ") + Fuzz::Escaped(e.Message()));
        // The placeholder entries must survive: a run that raises may not hand out partial lists.
        FUZZ_CHECK(options == QStringList{QStringLiteral("untouched")} &&
                       params == QStringList{QStringLiteral("untouched")},
                   QStringLiteral("a failed run changed the lists"));
        if (untranslated) {
            const QString expected =
                QStringLiteral("Invalid character \"") + *model.error + QStringLiteral("\".");
            FUZZ_CHECK(e.Message() == expected, Fuzz::Escaped(e.Message()));
        }
    }
}

// SplitCommandline: the line trimmed of blanks and control characters, cut at
// its first blank outside double quotes; both parts trimmed, quotes kept.
void CheckSplit(const QString& line) {
    // Everything up to U+0020 counts, so tabs and other control characters go too. A text made
    // only of these becomes empty.
    const auto trim = [](const QString& s) {
        qsizetype first = 0;
        qsizetype last = s.size();
        while (first < last && s[first].unicode() <= 0x20)
            ++first;
        while (last > first && s[last - 1].unicode() <= 0x20)
            --last;
        return s.mid(first, last - first);
    };
    const QString trimmed = trim(line);
    // Stands when no cut is found, for a single word as well as for a blank inside a quote that is
    // never closed: the whole line is the name and the rest is empty.
    QString expectedName = trimmed;
    QString expectedRest;
    bool quoted = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        if (trimmed[i] == u'"') {
            // A quote toggles the state anywhere, also in the middle of a word. Only U+0020 cuts,
            // a tab does not. For "a b" c the blank at index 2 is skipped and the one at index 5
            // cuts.
            quoted = !quoted;
        } else if (trimmed[i] == u' ' && !quoted) {
            expectedName = trim(trimmed.left(i + 1));
            expectedRest = trim(trimmed.mid(i + 1));
            break;
        }
    }
    // Non-empty start values reveal an output that is left unwritten, for example when an empty
    // line should give two empty texts.
    QString progname = QStringLiteral("x");
    QString parameters = QStringLiteral("y");
    TCmdLineParser::SplitCommandline(line, progname, parameters);
    FUZZ_CHECK(progname == expectedName && parameters == expectedRest,
               Fuzz::Escaped(progname) + QStringLiteral(" | ") + Fuzz::Escaped(parameters));
}

// Parses the line with the program's registrations, compares the exception with the model, then
// puts every query to the same object.
void CheckGetOpt(const QString& line, const Outcome& model, bool untranslated) {
    TGetOpt getOpt(QStringLiteral("prog"));
    Register(getOpt, line);
    QString className;
    QString message;
    try {
        getOpt.Parse(line);
    } catch (const Exception& e) {
        className = e.ClassName();
        message = e.Message();
    }
    // Holds after a failed Parse as well, so the line must be kept whatever the outcome.
    FUZZ_CHECK(getOpt.CmdLine() == line, QStringLiteral("CmdLine"));
    FUZZ_CHECK(className == model.className,
               className + QStringLiteral(" (") + Fuzz::Escaped(message) +
                   QStringLiteral("), expected ") + model.className + QStringLiteral(" (") +
                   Fuzz::Escaped(model.message) + QStringLiteral(")"));
    if (untranslated)
        FUZZ_CHECK(message == model.message, Fuzz::Escaped(message) +
                                                 QStringLiteral(", expected ") +
                                                 Fuzz::Escaped(model.message));

    // The queries work after a failed check too; they are compared after a good one.
    for (std::size_t o = 0; o < ModelOptions().size(); ++o) {
        for (const QString& name : ModelOptions()[o].names) {
            for (const QString& asked : {name, name.toUpper(), name.toLower()}) {
                // The other case of a one-character name may be no name at all, and asking for an
                // unregistered one raises EUnknownOption.
                if (!ModelFind(asked))
                    continue;
                QStringList values;
                const int count = getOpt.OptionPassed(asked, &values);
                QString value = QStringLiteral("kept");
                const bool once = getOpt.OptionPassed(asked, value);
                // After a failed Parse the calls above still have to run through, but their
                // answers are not specified by the model.
                if (!model.className.isEmpty())
                    continue;
                // All names of an option share one list: after "prog -h -?" each of the four help
                // names must report a count of 2.
                const QStringList& expected = model.values[ModelFind(asked)->first];
                FUZZ_CHECK(count == expected.size() && values == expected,
                           asked + QStringLiteral(": ") + Fuzz::Escaped(values) +
                               QStringLiteral(", expected ") + Fuzz::Escaped(expected));
                // The single-value query answers only when the option occurs exactly once. With
                // "--template=a --template=b" the count is 2, once is false and value is still
                // "kept".
                FUZZ_CHECK(once == (count == 1) &&
                               value == (once ? expected.first() : QStringLiteral("kept")),
                           asked + QStringLiteral(" once"));
                FUZZ_CHECK(getOpt.OptionPassed(asked) == once, asked);
            }
        }
    }
    try {
        getOpt.OptionPassed(QStringLiteral("Nope"));
        // FUZZ_CHECK aborts and does not throw, so the handler below cannot swallow this failure.
        FUZZ_CHECK(false, QStringLiteral("an unregistered name was answered"));
    } catch (const EUnknownOption&) {
    }
    const bool help = getOpt.HelpOptionFound();
    QString src = QStringLiteral("kept");
    QString dest = QStringLiteral("kept");
    // Parameter names are asked for in another case than they were registered in, so the lookup
    // has to ignore case.
    const bool hasSrc = getOpt.ParamPassed(QStringLiteral("srcfile"), src);
    const bool hasDest = getOpt.ParamPassed(QStringLiteral("DESTFILE"), dest);
    // An unregistered parameter name gives a count of 0, where an unregistered option name raises.
    FUZZ_CHECK(getOpt.ParamPassed(QStringLiteral("Other"), nullptr) == 0, QStringLiteral("Other"));
    if (model.className.isEmpty()) {
        FUZZ_CHECK(help == !model.values[0].isEmpty(), QStringLiteral("HelpOptionFound"));
        // Built in the order of the modes and with each at most once, so "--diff --check --diff"
        // expects check before diff.
        QList<TFileListMode> modes;
        for (std::size_t o = 0; o < kModeOptionCount; ++o) {
            if (!model.values[kFirstModeOption + o].isEmpty())
                modes.append(TFileListMode(o));
        }
        FUZZ_CHECK(FileListModesPassed(getOpt) == modes, QStringLiteral("FileListModesPassed"));
        FUZZ_CHECK(VersionPassed(getOpt) == !model.values[kVersionOption].isEmpty(),
                   QStringLiteral("VersionPassed"));
        QStringList sources;
        getOpt.ParamPassed(QStringLiteral("SrcFile"), &sources);
        if (model.fileList) {
            // SrcFile takes all parameters and leaves none for DestFile. The single-value query
            // again needs exactly one: "--check a b" gives two sources, hasSrc false and src
            // unchanged.
            FUZZ_CHECK(sources == model.params && hasSrc == (model.params.size() == 1) && !hasDest,
                       QStringLiteral("file list ") + Fuzz::Escaped(sources));
        } else {
            FUZZ_CHECK(hasSrc == (model.params.size() >= 1) &&
                           hasDest == (model.params.size() >= 2),
                       Fuzz::Escaped(model.params));
            FUZZ_CHECK(!hasDest || dest == model.params[1], Fuzz::Escaped(dest));
        }
        FUZZ_CHECK(!hasSrc || src == model.params[0], Fuzz::Escaped(src));
        FUZZ_CHECK(getOpt.ParamsFoundList().Count() == model.params.size(),
                   QStringLiteral("ParamsFoundList"));
    }
    // Runs after a failed Parse too, since the description and the help texts depend on the
    // registrations and not on the line.
    const QString desc = getOpt.GetCmdLineDesc();
    if (untranslated)
        FUZZ_CHECK(desc == QStringLiteral("[options] [SrcFile] [DestFile]"), desc);
    FUZZ_CHECK(!getOpt.GetOptionHelp(20).isEmpty() && !getOpt.GetParamHelp(20).isEmpty(),
               QStringLiteral("help texts"));
}

// Registrations of names taken from the input: each is accepted or refused
// with EOptionName or EListError, and the help texts stay whole.
void CheckRegistrations(const QString& line, int indent) {
    TGetOpt getOpt(QStringLiteral("prog"));
    getOpt.RegisterHelpOptions();
    bool hasValue = false;
    int registered = 0;
    // Splitting keeps empty parts, so two blanks in a row also try an empty name.
    for (const QString& name : line.split(u' ')) {
        try {
            // The form of registration varies with the word: a comma makes a list of names,
            // otherwise every second word becomes a hidden option with a value. "a b,c d"
            // registers "a", then "b" and "c" together with a value, then "d".
            if (name.contains(u','))
                getOpt.RegisterOption(name.split(u','), name, hasValue);
            else if (hasValue)
                getOpt.RegisterHiddenOption(name, hasValue);
            else
                getOpt.RegisterOption(name, name, hasValue);
            ++registered;
        } catch (const EOptionName&) {
        } catch (const EListError&) {
        }
        // Stands outside the try block, so a refused name still flips the setting for the next
        // word.
        hasValue = !hasValue;
    }
    getOpt.GetOptionHelp(indent);
    getOpt.GetCmdLineDesc();
    try {
        // The same words are parsed again as a command line. An exception outside the two families
        // caught here leaves the function and ends the run.
        getOpt.Parse(QStringLiteral("prog ") + line);
    } catch (const EStateEngineError&) {
    } catch (const EGetOpt&) {
    }
    static_cast<void>(registered);
}

const char* const kLanguages[] = {"C", "de", "fr", "en"};
// No valid index is -1, so the first call always sets the language.
int CurrentLanguage = -1;

void UseLanguage(int index) {
    // The language lives on from one input to the next, so it is switched only when an input asks
    // for another one.
    if (index == CurrentLanguage)
        return;
    Gettext::UseLanguage(QString::fromLatin1(kLanguages[index]));
    CurrentLanguage = index;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    Gettext::Initialize();
    UseLanguage(0);
    return 0;
}

// Flags: bit 0 the 8-bit code page instead of UTF-8; bits 1-2 the language;
// bit 3 registrations made from the input instead of the program's.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Input input(data, size);
    const QString line =
        input.flags & 1 ? AnsiToUnicode(input.rest) : QString::fromUtf8(input.rest);
    // Two bits give 0 to 3, exactly the range of kLanguages. Flags 0x05 mean the 8-bit code page
    // and language 2, "fr".
    const int language = (input.flags >> 1) & 3;
    UseLanguage(language);
    const bool untranslated = language == 0;

    if (input.flags & 8) {
        // The upper four bits serve as the indent, 0 to 15. Flags 0x4A mean registrations from the
        // input, language 1, "de", and an indent of 4.
        CheckRegistrations(line, input.flags >> 4);
        return 0;
    }
    // One model run feeds both comparisons. CheckTokenizer comes first, so a difference in the
    // tokens is reported there and not as a puzzling result of TGetOpt.
    const Tokens model = ModelTokenize(line);
    CheckTokenizer(line, model, untranslated);
    CheckSplit(line);
    CheckGetOpt(line, ModelCheck(model), untranslated);
    return 0;
}
