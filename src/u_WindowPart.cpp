/*
 * Finds, loads and starts the library that holds the windows, so that a run without a window does
 * without it. State keeps one record for the process: the part, whether it was started, and where
 * the caller holds its application object. WindowPart fills that record on first use, through
 * LoadWindowPart unless SetWindowPart gave a part before, and then starts the part once.
 * SetRunApplication has to come before that first use, because started is set even when there is
 * no application to replace.
 */
#include "src/u_WindowPart.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/ExecutablePath.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

struct TWindowPartState {
    IWindowPart* part = nullptr;
    bool started = false;
    std::unique_ptr<QCoreApplication>* application = nullptr;
    char* programName = nullptr;
};

TWindowPartState& State() {
    static TWindowPartState state;
    return state;
}

using TWindowPartEntry = IWindowPart* (*)();

// The part of the first candidate that loads; the library stays loaded until
// the process ends. Every failure is named in the message.
IWindowPart* LoadWindowPart() {
    const QString exeDir = QFileInfo(ExecutableFileName()).absolutePath();
    QStringList failures;
    for (const QString& candidate : WindowPartCandidates(exeDir)) {
        if (!QFileInfo::exists(candidate)) {
            failures.append(candidate + QStringLiteral(": not found"));
            continue;
        }
        // Every symbol is bound at once, so a part that does not fit the
        // program fails here, with the name of what is missing.
        QLibrary library(candidate);
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            failures.append(library.errorString());
            continue;
        }
        const auto entry = reinterpret_cast<TWindowPartEntry>(library.resolve(kWindowPartEntry));
        if (!entry) {
            failures.append(library.errorString());
            continue;
        }
        // QLibrary's destructor does not unload, so the code behind the returned pointer outlives
        // library, which goes out of scope here.
        return entry();
    }
    throw EWindowPartMissing(Format(
        Translate(QStringLiteral("Cannot show a window: the window part of the program cannot be "
                                 "loaded (%s). Install it to use the window, or give a "
                                 "destination file, --check, --diff or --inplace to work "
                                 "without one.")),
        {failures.join(QStringLiteral("; "))}));
}

} // namespace

QStringList WindowPartCandidates(const QString& executableDir) {
    const QString name = QLatin1String(kWindowPartLibrary);
    // For /opt/x/bin the second candidate lies in /opt/x/lib/jxDovUvavOdovaveva/; cleanPath takes
    // out the "..".
    return {executableDir + u'/' + name,
            QDir::cleanPath(executableDir + QStringLiteral("/../lib/jxDovUvavOdovaveva/") + name)};
}

void SetRunApplication(std::unique_ptr<QCoreApplication>* application, char* programName) {
    State().application = application;
    State().programName = programName;
}

void SetWindowPart(IWindowPart* part) {
    State().part = part;
    State().started = false;
}

IWindowPart& WindowPart() {
    TWindowPartState& state = State();
    // If loading throws, part stays null and the next call goes through the candidates again.
    if (!state.part)
        state.part = LoadWindowPart();
    if (!state.started) {
        state.started = true;
        if (state.application)
            state.part->StartWidgets(*state.application, state.programName);
    }
    return *state.part;
}
