/*
 * Holds the transition rules of the command line tokenizer. Apart from the error state, each step
 * reads one character, stores it in the open token or acts on it as a delimiter, and returns the
 * next state. The first token is the program name; options may follow it, and after a positional
 * token a dash no longer starts an option. Quotes are stored with the text they enclose, and
 * spaces between them do not end a token.
 */
#include "libs/jxkit/src/u_jxCmdLineParserStates.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/Format.h"

namespace {

using StatePtr = std::shared_ptr<IEngineState>;

// The states without data are shared: a run allocates nothing per character.
template <typename State>
StatePtr To() {
    // One instance for each state type, created on first use. This works only while these states
    // have no members that a step changes.
    static const StatePtr state = std::make_shared<State>();
    return state;
}

// The null state ends the loop in TCmdLineParser::Execute.
StatePtr Stop() {
    return nullptr;
}

// Only prepares the failure: the exception is raised when the returned state is stepped. It
// carries its own message, so it is created anew instead of shared.
StatePtr Error(QChar c) {
    return std::make_shared<TEngineStateError>(
        Format(TranslateLibText(QStringLiteral("Invalid character \"%s\".")), {QString(c)}));
}

bool IsEnd(QChar c) {
    return c.isNull();
}
// Limited to ASCII, unlike QChar's own letter test: an option name starting with an accented
// letter is an error.
bool IsAsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// Inside a quoted stretch every character but the end belongs to the token;
// the closing quote returns to Unquoted.
template <typename Unquoted>
StatePtr QuotedStep(IStateContext& context, const StatePtr& self) {
    const QChar c = context.ReadChar();
    // The input ended before the closing quote, so the open token is never emitted.
    if (IsEnd(c))
        return Error(c);
    context.AppendParamChar(c);
    // The closing quote does not end the token; in the unquoted state it can go on, so "a b"c is
    // one token.
    return c == u'"' ? To<Unquoted>() : self;
}

} // namespace

// An empty or blank line stops here with no tokens at all. Otherwise the first character that is
// not a space opens the program name, even if it is a dash.
StatePtr TEngineStateStart::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c))
        return Stop();
    if (c == u' ')
        return To<TEngineStateStart>();
    context.AppendParamChar(c);
    if (c == u'"')
        return To<TEngineStateQuotedExe>();
    return To<TEngineStateExe>();
}

StatePtr TEngineStateExe::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c) || c == u' ') {
        // No option name is open yet, so this becomes the first entry of the positional list.
        context.EndToken();
        return To<TEngineStateSpace>();
    }
    context.AppendParamChar(c);
    if (c == u'"')
        return To<TEngineStateQuotedExe>();
    return To<TEngineStateExe>();
}

StatePtr TEngineStateQuotedExe::Step(IStateContext& context) {
    return QuotedStep<TEngineStateExe>(context, To<TEngineStateQuotedExe>());
}

StatePtr TEngineStateSpace::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c))
        return Stop();
    if (c == u' ')
        return To<TEngineStateSpace>();
    // The dash is a marker and is not stored; the option's name starts with the character after
    // it.
    if (c == u'-')
        return To<TEngineStateDash>();
    context.AppendParamChar(c);
    if (c == u'"')
        return To<TEngineStateQuotedParam>();
    return To<TEngineStateParam>();
}

// Has no branch for the dash, so in "prog a -b" the last token is the positional "-b".
StatePtr TEngineStateSpaceNoOptions::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c))
        return Stop();
    if (c == u' ')
        return To<TEngineStateSpaceNoOptions>();
    context.AppendParamChar(c);
    if (c == u'"')
        return To<TEngineStateQuotedParam>();
    return To<TEngineStateParam>();
}

StatePtr TEngineStateParam::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c) || c == u' ') {
        context.EndToken();
        return To<TEngineStateSpaceNoOptions>();
    }
    context.AppendParamChar(c);
    if (c == u'"')
        return To<TEngineStateQuotedParam>();
    return To<TEngineStateParam>();
}

StatePtr TEngineStateQuotedParam::Step(IStateContext& context) {
    return QuotedStep<TEngineStateParam>(context, To<TEngineStateQuotedParam>());
}

StatePtr TEngineStateDash::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (c == u'-')
        return To<TEngineStateDoubleDash>();
    // The question mark is accepted after a single dash only; "--?" is an error, and so is a dash
    // followed by a space or the end.
    if (IsAsciiLetterOrDigit(c) || c == u'?') {
        context.AppendOptionChar(c);
        return To<TEngineStateShortOption>();
    }
    return Error(c);
}

StatePtr TEngineStateDoubleDash::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsAsciiLetterOrDigit(c)) {
        context.AppendOptionChar(c);
        return To<TEngineStateLongOption>();
    }
    return Error(c);
}

// A short name is one character long: "-ab" is an error, not two options.
StatePtr TEngineStateShortOption::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c)) {
        context.EndToken();
        return To<TEngineStateSpace>();
    }
    if (c == u' ')
        return To<TEngineStateShortParam>(); // the token stays open for a value
    // The sign becomes the value, so "-v+" gives "v=+". Only a space or the end may follow it.
    if (c == u'-' || c == u'+') {
        context.AppendParamChar(c);
        return To<TEngineStateShortSwitch>();
    }
    return Error(c);
}

StatePtr TEngineStateShortSwitch::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c) || c == u' ') {
        context.EndToken();
        return To<TEngineStateSpace>();
    }
    return Error(c);
}

StatePtr TEngineStateShortParam::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c) || c == u' ') {
        context.EndToken();
        return To<TEngineStateSpaceNoOptions>();
    }
    // The option before had no value: "-a -b" emits "a=" and starts on b.
    if (c == u'-') {
        context.EndToken();
        return To<TEngineStateDash>();
    }
    context.AppendParamChar(c);
    if (c == u'"')
        return To<TEngineStateQuotedShortParam>();
    return To<TEngineStateShortParam>();
}

StatePtr TEngineStateQuotedShortParam::Step(IStateContext& context) {
    return QuotedStep<TEngineStateShortParam>(context, To<TEngineStateQuotedShortParam>());
}

// After its first character a name may contain dashes, as in "--my-opt". A value needs the equals
// sign: "--name x" gives "name=" and a positional x.
StatePtr TEngineStateLongOption::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c) || c == u' ') {
        context.EndToken();
        return To<TEngineStateSpace>();
    }
    if (c == u'"' || c == u'\'')
        return Error(c);
    if (c == u'=')
        return To<TEngineStateLongParam>();
    context.AppendOptionChar(c);
    return To<TEngineStateLongOption>();
}

StatePtr TEngineStateLongParam::Step(IStateContext& context) {
    const QChar c = context.ReadChar();
    if (IsEnd(c) || c == u' ') {
        context.EndToken();
        return To<TEngineStateSpace>();
    }
    // Further equals signs belong to the value: "--a=b=c" has the name a and the value b=c. An
    // empty value, "--a=", gives the same "a=" as "--a".
    context.AppendParamChar(c);
    if (c == u'"')
        return To<TEngineStateQuotedLongParam>();
    return To<TEngineStateLongParam>();
}

StatePtr TEngineStateQuotedLongParam::Step(IStateContext& context) {
    return QuotedStep<TEngineStateLongParam>(context, To<TEngineStateQuotedLongParam>());
}

// Reads nothing; the exception leaves the parser's loop.
StatePtr TEngineStateError::Step(IStateContext&) {
    throw EStateEngineError(FError);
}
