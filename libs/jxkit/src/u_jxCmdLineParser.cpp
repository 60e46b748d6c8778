/*
 * Turns a raw command line into options and positional tokens. Execute drives a chain of state
 * objects: each reads from the shared TEngineContext, adds to the open token or ends it, and names
 * its successor; a null successor ends the run. SplitCommandline works without the states and only
 * separates the program name from the rest.
 */
#include "libs/jxkit/src/u_jxCmdLineParser.h"

#include "libs/jxkit/src/u_jxCmdLineParserStates.h"
#include "platform/os/CommandLine.h"

TEngineContext::TEngineContext(const QString& input)
    : FInput(input) {}

// A raw command line ends at its first character with code 0, as the
// operating system's does; nothing behind it is read.
QChar TEngineContext::ReadChar() {
    // The index stays put at the end, so further reads return code 0 again. States rely on this:
    // one ends the token at the end of input, and the next sees the end once more and stops.
    if (FReadIdx >= FInput.size() || FInput.at(FReadIdx).isNull())
        return QChar(0);
    return FInput.at(FReadIdx++);
}

void TEngineContext::AppendOptionChar(QChar c) {
    FOption.append(c);
}

void TEngineContext::AppendParamChar(QChar c) {
    FParameter.append(c);
}

// A token with an option name is an option, even without a value: "-v" gives "v=", "-f x" gives
// "f=x". Clearing both buffers keeps the name from leaking into the next token.
void TEngineContext::EndToken() {
    if (!FOption.isEmpty())
        FOptions.append(FOption + u'=' + FParameter);
    else
        FParams.append(FParameter);
    FOption.clear();
    FParameter.clear();
}

void TEngineContext::CopyOptions(QStringList& list) const {
    list = FOptions;
}

void TEngineContext::CopyParams(QStringList& list) const {
    list = FParams;
}

void TCmdLineParser::Execute(const QString& cmdLine, QStringList& options, QStringList& params) {
    const auto context = std::make_shared<TEngineContext>(cmdLine);
    std::shared_ptr<IEngineState> state = std::make_shared<TEngineStateStart>();
    while (state)
        state = state->Step(*context);
    const IContextResults& results = *context;
    // Reached only after a complete run; an exception from a step skips the copying.
    results.CopyOptions(options);
    results.CopyParams(params);
}

void TCmdLineParser::Execute(QStringList& options, QStringList& params) {
    Execute(ProcessCommandLine(), options, params);
}

namespace {

// Blanks and control characters, as the runtime's trimming knows them.
bool IsTrimmed(QChar c) {
    return c.unicode() <= u' ';
}

QString Trimmed(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsTrimmed(text.at(first)))
        ++first;
    while (last > first && IsTrimmed(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

// Cuts at the first space outside quotes, so "C:\my dir\a.exe" in quotes stays whole. A tab does
// not cut, though it is trimmed at the ends.
void TCmdLineParser::SplitCommandline(const QString& commandline, QString& progname,
                                      QString& parameters) {
    progname.clear();
    parameters.clear();
    const QString line = Trimmed(commandline);
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (c == u' ' && !inQuotes) {
            progname = Trimmed(line.left(i + 1));
            parameters = Trimmed(line.mid(i + 1));
            return;
        }
    }
    // No space outside quotes, or a quote left open: the whole line is the program name and
    // parameters stays empty.
    progname = line;
}

void TCmdLineParser::SplitCommandline(QString& progname, QString& parameters) {
    SplitCommandline(ProcessCommandLine(), progname, parameters);
}
