#include "src/u_FormatterModes.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxIniNames.h"
#include "libs/jxkit/src/u_jxCmdLineParser.h"
#include "libs/jxkit/src/u_jxGetOpt.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "libs/jxkit/src/u_jxVersionInfo.h"
#include "platform/os/Console.h"
#include "platform/os/StandardStreams.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/EndingSignals.h"
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/HeldFile.h"
#include "platform/rtl/TextFile.h"
#include "src/u_UnifiedDiff.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ties a mode to its option name. The names must be in lower case, because
// CommandLineTakesFileList compares them with the lower-cased names from OptionNamesIn.
struct TModeOption {
    TFileListMode Mode;
    const char* Name;
};
constexpr std::array<TModeOption, 3> ModeOptions = {{
    {flmCheck, "check"},
    {flmDiff, "diff"},
    {flmInplace, "inplace"},
}};

constexpr int ChecksFailed = ChecksFailedExitCode;
constexpr int ChecksFoundChanges = 1;
constexpr int FormattingFailed = 1;

// The names of the options of commandLine, lower-cased; none when the
// tokenizer refuses it (parsing reports that later).
QStringList OptionNamesIn(const QString& commandLine) {
    QStringList options;
    QStringList params;
    try {
        TCmdLineParser::Execute(commandLine, options, params);
    } catch (const EStateEngineError&) {
        return {};
    }
    QStringList names;
    // Cuts the value off at the first equals sign: "LineBreaks=lf" gives "linebreaks".
    for (const QString& option : options)
        names.append(LowerCaseAscii(option.section(u'=', 0, 0)));
    return names;
}

// The failure as the program reports it: its message with the place of a
// malformed header, and its class.
QString FailureText(const std::exception& e) {
    QString message = ExceptionMessage(e);
    if (const auto* inFile = dynamic_cast<const EAssertionInFile*>(&e))
        message = Format(Translate(QStringLiteral("%s, in file \"%s\" at line %d")),
                         {message, inFile->FileName(), inFile->Line()});
    return QStringLiteral("Exception: ") + message + QStringLiteral(" (") + ExceptionClassName(e) +
           u')';
}

void ReportFailure(const std::exception& e) {
    const QString text = FailureText(e);
    LogError(text);
    WriteStdErr(text + u'\n');
}

[[noreturn]] void RaiseTemplateNeeded() {
    throw ETemplateNeeded(
        Translate(QStringLiteral("Sorting by template needs a template file (--template=<file>)")));
}

void ComputePreview(TFormattingRun& run) {
    // Turns the false result into an exception, so callers have a single way of failing and never
    // go on to use a preview that was not made.
    if (!run.ComputePreview())
        RaiseTemplateNeeded();
}

// The settings of the files of a run: what reading them raised and whether
// their template fails, each reported once however many files share it.
class TFileSettings {
public:
    explicit TFileSettings(const TReadSettings& readSettings)
        : FReadSettings(readSettings) {}

    // The settings of fileName; none after a failure.
    std::optional<TFormatSettings> Of(const QString& fileName) {
        try {
            const TFormatSettings settings = FReadSettings(fileName);
            if (TemplateFails(settings))
                return std::nullopt;
            return settings;
        } catch (const std::exception& e) {
            ReportOnce(e);
            return std::nullopt;
        }
    }

private:
    // The template and the modes, tried once on an empty source before any
    // file that uses them is read.
    bool TemplateFails(const TFormatSettings& settings) {
        const QString key = settings.TemplateFile + u'\n' + QString::number(settings.SectionMode) +
                            u'\n' + QString::number(settings.ItemMode);
        if (const auto tried = FTemplateFails.constFind(key); tried != FTemplateFails.cend())
            return *tried;
        bool fails = false;
        try {
            TFormattingRun run;
            run.SetSettings(settings);
            ComputePreview(run);
        } catch (const std::exception& e) {
            ReportOnce(e);
            fails = true;
        }
        FTemplateFails.insert(key, fails);
        return fails;
    }
    void ReportOnce(const std::exception& e) {
        const QString text = FailureText(e);
        if (FReported.contains(text))
            return;
        FReported.insert(text);
        ReportFailure(e);
    }

    const TReadSettings& FReadSettings;
    QHash<QString, bool> FTemplateFails;
    QSet<QString> FReported;
};

// The name fileName goes by in messages.
QString ShownName(const QString& fileName, const TFormatSettings& settings) {
    if (!IsStandardStream(fileName))
        return fileName;
    return settings.StandardInputName.isEmpty() ? StandardInputName() : settings.StandardInputName;
}

// The name fileName goes by in what check and diff print.
QString PrintedName(const QString& fileName, const TFormatSettings& settings) {
    return IsStandardStream(fileName) && settings.StandardInputName.isEmpty()
               ? fileName
               : ShownName(fileName, settings);
}

// Loads the source fileName ("-": standard input) into run and gives its
// bytes; read through held when that holds it.
QByteArray LoadSource(TFormattingRun& run, const QString& fileName, const TFormatSettings& settings,
                      const THeldFile* held) {
    const bool stdIn = IsStandardStream(fileName);
    const QString name = ShownName(fileName, settings);
    QByteArray bytes =
        stdIn ? LoadBytesFromDescriptor(STDIN_FILENO, name) : LoadBytesHeld(fileName, held);
    run.SetSource(name, TextLinesFromBytes(bytes, name));
    return bytes;
}

// Writes standard output a piece at a time as it is made.
class TStdOutSink final : public TByteSink {
public:
    void Take(QByteArrayView bytes) override { WriteStdOutBytes(bytes); }
    void Restart() override {
        Assert(false, QStringLiteral("Assertion failure"), "u_FormatterModes", 0);
    }
};

// The output of run to standard output, a piece at a time: nothing goes out
// before the check of the output has passed.
void WriteToStdOut(const TFormattingRun& run) {
    TStdOutSink sink;
    run.EncodeCheckedPreviewInto(sink);
}

// One file of a file-list mode: its bytes, those formatting gives (when they
// are kept) and whether they differ.
struct TFormattedFile {
    QByteArray Before;
    QByteArray After;
    bool Changes = false;
};

// Compares the bytes it takes with those of a file as they come; once they
// differ it only counts them.
class TByteComparer final : public TByteSink {
public:
    explicit TByteComparer(QByteArrayView file)
        : FFile(file) {}
    void Take(QByteArrayView bytes) override {
        FSame = FSame && FFile.sliced(std::min(FTaken, FFile.size())).startsWith(bytes);
        FTaken += bytes.size();
    }
    void Restart() override {
        FSame = true;
        FTaken = 0;
    }
    bool Same() const { return FSame && FTaken == FFile.size(); }

private:
    QByteArrayView FFile;
    qsizetype FTaken = 0;
    bool FSame = true;
};

// Loads fileName into run and formats it; gives its bytes.
QByteArray LoadAndFormat(TFormattingRun& run, const QString& fileName,
                         const TFormatSettings& settings, const THeldFile* held) {
    run.SetSettings(settings);
    QByteArray bytes = LoadSource(run, fileName, settings, held);
    ComputePreview(run);
    return bytes;
}

// Formats fileName; keepOutput: the new bytes are kept, else only compared
// with the old ones as they are made, never held whole.
TFormattedFile FormatFile(TFormattingRun& run, const QString& fileName,
                          const TFormatSettings& settings, const THeldFile* held, bool keepOutput) {
    TFormattedFile file;
    file.Before = LoadAndFormat(run, fileName, settings, held);
    if (!keepOutput) {
        TByteComparer comparer(file.Before);
        run.EncodePreviewInto(comparer);
        file.Changes = !comparer.Same();
        return file;
    }
    file.After = run.PreviewBytes();
    file.Changes = file.Before != file.After;
    return file;
}

// A file of a file-list mode as a worker did it, not yet reported.
struct TFileOutcome {
    TFormattedFile File;
    // --inplace: the file held from before it is read until its new content
    // is in place.
    std::unique_ptr<THeldFile> Held;
    // --inplace: the new content, written beside the file, not yet in place.
    std::unique_ptr<TPreparedReplace> Prepared;
    // Not done by a worker: done again, in turn, on the main thread, which
    // waits for its lock, translates and reports its failure.
    bool Redo = false;

    // Leaves the file as it was, to be done again in turn.
    void LeaveForRedo() {
        Prepared.reset();
        Held.reset();
        File = TFormattedFile();
        Redo = true;
    }
};

// Prints what the mode prints for the file, or saves it; true when
// formatting changes it.
bool Report(TFileListMode mode, const QString& fileName, const TFormatSettings& settings,
            const TFormattedFile& file, const std::function<void()>& save) {
    const bool changes = file.Changes;
    switch (mode) {
    case flmCheck:
        if (changes)
            WriteStdOut(PrintedName(fileName, settings) + u'\n');
        break;
    case flmDiff: {
        const QByteArray name = QFile::encodeName(PrintedName(fileName, settings));
        WriteStdOutBytes(UnifiedDiff(file.Before, file.After, name, name));
        break;
    }
    case flmInplace:
        if (changes)
            save();
        break;
    }
    return changes;
}

// Does one file; true when formatting changes it (standard input in place
// goes to standard output as the filter writes it, and gives false).
bool DoFile(TFileListMode mode, const QString& fileName, const TFormatSettings& settings) {
    TFormattingRun run;
    if (mode == flmInplace && IsStandardStream(fileName)) {
        LoadAndFormat(run, fileName, settings, nullptr);
        WriteToStdOut(run);
        return false;
    }
    if (mode == flmInplace)
        run.HoldDestination(fileName);
    // A file formatted in place is written from the run, not from its bytes.
    const TFormattedFile file =
        FormatFile(run, fileName, settings, run.HeldDestination(), mode == flmDiff);
    return Report(mode, fileName, settings, file, [&] { run.SavePreviewTo(fileName); });
}

// ---- Many files on a small pool ---------------------------------------------------
//
// The files of a run go in chunks. Workers format the files of a chunk;
// --inplace holds each file first (never waiting for a lock: a file another
// run holds is left for later), reads it through its hold and writes its new
// content beside it. Then, while the workers go on with the next chunk,
// other threads sync each file system of the chunk once, rename its new
// contents into place and close their holds. The main thread reports each
// chunk in the order given: prints, and does again in turn what workers
// left, holding nothing else meanwhile (so no run waits for a lock while it
// holds another file). What is reported is, on the main thread, in the order
// of the command line.

constexpr int kPoolSize = 4;
// Files a chunk takes: small enough that a chunk's new contents go into place
// while the next is formatted, large enough that few syncs are needed.
constexpr qsizetype kChunkFiles = 256;
// --inplace keeps two descriptors open for each file of the two chunks at
// work; this many of the open-file limit are left for all else the run opens.
constexpr qint64 kDescriptorsKept = 128;
// Beyond its first file, a chunk stops before a file that would make the
// memory its files take exceed this; a file takes about this many bytes for
// each of its own while it is formatted (its bytes, its lines, the result),
// and keeps two copies until it is reported.
constexpr qint64 kChunkBytes = qint64(256) << 20;
constexpr qint64 kBytesPerSourceByte = 4;

// The catalogs are loaded on their first use: once here, so that workers
// that raise translated messages only read them.
void LoadCatalogsForWorkers() {
    const QString any = QStringLiteral("?");
    Translate(any);
    TranslateLibText(any);
}

// Runs work on this thread and as many more as there are items, up to
// kPoolSize threads in all, and waits for them.
void RunOnPool(qsizetype items, const std::function<void()>& work) {
    std::vector<std::thread> workers;
    const qsizetype more = std::min<qsizetype>(kPoolSize, items) - 1;
    {
        const TEndingSignalsBlocked onlyHere;
        for (qsizetype i = 0; i < more; ++i) {
            try {
                workers.emplace_back(work);
            } catch (const std::system_error&) {
                break; // the threads there are do the rest
            }
        }
    }
    work();
    for (std::thread& worker : workers)
        worker.join();
}

// Calls each on every outcome of outcomes, on the pool.
void ForEachOnPool(const std::vector<TFileOutcome*>& outcomes,
                   const std::function<void(TFileOutcome&)>& each) {
    std::atomic<std::size_t> next = 0;
    RunOnPool(qsizetype(outcomes.size()), [&] {
        for (std::size_t k = next++; k < outcomes.size(); k = next++)
            each(*outcomes[k]);
    });
}

// Formats fileName into outcome; --inplace holds it first and prepares its
// new content. What cannot be done so is left for a redo.
void DoOnWorker(TFileListMode mode, const QString& fileName, const TFormatSettings& settings,
                TFileOutcome& outcome) {
    try {
        if (mode == flmInplace)
            outcome.Held = std::make_unique<THeldFile>(QFileInfo(fileName).absoluteFilePath(),
                                                       THeldFile::TLockWait::Never);
        TFormattingRun run;
        TFormattedFile file =
            FormatFile(run, fileName, settings, outcome.Held.get(), mode != flmCheck);
        if (mode != flmInplace) {
            outcome.File = std::move(file);
            return;
        }
        // Only whether it changes is reported: its bytes go at once, on this
        // thread (the new ones come with room for a large file).
        outcome.File.Changes = file.Changes;
        if (!file.Changes) {
            outcome.Held.reset();
            return;
        }
        const QByteArray& after = file.After;
        outcome.Prepared = PrepareReplace(*outcome.Held, [&after](int fd) {
            return WriteAll(fd, after.constData(), after.size());
        });
        if (!outcome.Prepared)
            outcome.LeaveForRedo();
    } catch (...) {
        outcome.LeaveForRedo();
    }
}

// The files of a chunk, within the open-file limit for --inplace.
qsizetype FilesPerChunk(TFileListMode mode) {
    struct rlimit limit {};
    if (mode != flmInplace || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY)
        return kChunkFiles;
    const qint64 open = qint64(limit.rlim_cur) - kDescriptorsKept;
    return qsizetype(std::clamp<qint64>(open / 4, 1, kChunkFiles));
}

// Does files from begin on, at most chunkFiles and, beyond the first, as many
// as kChunkBytes holds, so that a chunk of large files does not fill the
// memory; end is set to the first file not done.
std::vector<TFileOutcome> DoOnWorkers(TFileListMode mode, const QStringList& files,
                                      const std::vector<std::optional<TFormatSettings>>& settings,
                                      qsizetype chunkFiles, qsizetype begin, qsizetype& end) {
    end = std::min(files.size(), begin + chunkFiles);
    std::vector<TFileOutcome> outcomes(std::size_t(end - begin));
    std::atomic<qsizetype> next = begin;
    std::atomic<qsizetype> stop = end;
    std::atomic<qint64> bytes = 0;
    const auto work = [&] {
        for (qsizetype i = next++; i < stop; i = next++) {
            TFileOutcome& outcome = outcomes[std::size_t(i - begin)];
            // A file without settings was reported already.
            if (!settings[std::size_t(i)])
                continue;
            // Standard input is read once, in turn.
            if (IsStandardStream(files.at(i))) {
                outcome.Redo = true;
                continue;
            }
            // Room for the file while it is formatted, taken before: the
            // files on the threads at once must fit too.
            if ((bytes += kBytesPerSourceByte * QFileInfo(files.at(i)).size()) > kChunkBytes &&
                i > begin) {
                qsizetype current = stop;
                while (i < current && !stop.compare_exchange_weak(current, i)) {
                }
                break;
            }
            DoOnWorker(mode, files.at(i), *settings[std::size_t(i)], outcome);
        }
    };
    RunOnPool(end - begin, work);
    // Files a worker took after the chunk was full are done in the next one.
    end = stop;
    outcomes.resize(std::size_t(end - begin));
    return outcomes;
}

// One sync of the file system of each descriptor; false when one fails.
bool SyncFileSystems(const std::vector<int>& written) {
    std::vector<dev_t> synced;
    bool ok = true;
    for (const int fd : written) {
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            ok = false;
            continue;
        }
        if (std::find(synced.begin(), synced.end(), status.st_dev) != synced.end())
            continue;
        synced.push_back(status.st_dev);
        ok = SyncFileSystemOf(fd) && ok;
    }
    return ok;
}

// --inplace: makes the new contents of a chunk durable, then puts them in
// place on the pool, each thread closing the hold of each file it renamed
// (closing frees the old content, which may wait for the disk: discards); a
// file whose new content cannot be put in place is left for a redo.
void PutInPlaceOnWorkers(std::vector<TFileOutcome>& outcomes) {
    std::vector<TFileOutcome*> prepared;
    std::vector<int> written;
    for (TFileOutcome& outcome : outcomes) {
        if (outcome.Prepared) {
            prepared.push_back(&outcome);
            written.push_back(outcome.Prepared->Fd());
        }
    }
    const bool durable = SyncFileSystems(written);
    // While a new content may have its hidden name no thread takes an ending
    // signal; they end the run once every rename is done.
    const TEndingSignalsBlocked held;
    ForEachOnPool(prepared, [durable](TFileOutcome& outcome) {
        try {
            if (!outcome.Prepared->Commit(durable))
                outcome.LeaveForRedo();
        } catch (...) {
            outcome.LeaveForRedo();
        }
        outcome.Prepared.reset();
        outcome.Held.reset();
    });
}

// The files of the command line from Begin to End, as workers left them.
struct TChunk {
    qsizetype Begin = 0;
    qsizetype End = 0;
    std::vector<TFileOutcome> Outcomes;

    bool AnyRedo() const {
        return std::any_of(Outcomes.cbegin(), Outcomes.cend(),
                           [](const TFileOutcome& outcome) { return outcome.Redo; });
    }
};

// --inplace: puts the new contents of a chunk in place on threads of its own
// while the next chunk is formatted. Until that is done no thread of the run
// takes an ending signal (this one holds them back too).
class TPutInPlaceAside {
public:
    explicit TPutInPlaceAside(TChunk& chunk) {
        try {
            FThread = std::jthread([&chunk] { PutInPlaceOnWorkers(chunk.Outcomes); });
        } catch (const std::system_error&) {
            PutInPlaceOnWorkers(chunk.Outcomes);
        }
    }

private:
    const TEndingSignalsBlocked FHeld; // released after the thread is joined
    std::jthread FThread;
};

// Whether any file of a run failed, and whether formatting changes any.
struct TTally {
    bool AnyFailed = false;
    bool AnyChanges = false;
};

// Reports the files of chunk in the order given and does again in turn what
// workers left; the run holds no other file then.
void ReportChunk(TFileListMode mode, const QStringList& files,
                 const std::vector<std::optional<TFormatSettings>>& settings, TChunk& chunk,
                 TTally& tally) {
    for (qsizetype i = chunk.Begin; i < chunk.End; ++i) {
        TFileOutcome& outcome = chunk.Outcomes[std::size_t(i - chunk.Begin)];
        const std::optional<TFormatSettings>& fileSettings = settings[std::size_t(i)];
        if (!fileSettings) {
            tally.AnyFailed = true;
            continue;
        }
        try {
            // A new content is in place already.
            const bool changes =
                outcome.Redo ? DoFile(mode, files.at(i), *fileSettings)
                             : Report(mode, files.at(i), *fileSettings, outcome.File, [] {});
            tally.AnyChanges = changes || tally.AnyChanges;
        } catch (const std::exception& e) {
            ReportFailure(e);
            tally.AnyFailed = true;
        }
        outcome = TFileOutcome();
    }
}

// Does files on the pool, chunk by chunk; --inplace puts each chunk in place
// while the next one is formatted, except where a file of it is to be done
// again in turn: that waits until the run holds no other file.
TTally DoManyFiles(TFileListMode mode, const QStringList& files,
                   const std::vector<std::optional<TFormatSettings>>& settings) {
    LoadCatalogsForWorkers();
    TTally tally;
    const qsizetype chunkFiles = FilesPerChunk(mode);
    // --inplace: the chunk before, put in place or on its way there.
    std::optional<TChunk> previous;
    std::optional<TPutInPlaceAside> aside;
    for (qsizetype begin = 0; begin < files.size();) {
        TChunk chunk;
        chunk.Begin = begin;
        chunk.Outcomes = DoOnWorkers(mode, files, settings, chunkFiles, begin, chunk.End);
        begin = chunk.End;
        if (mode != flmInplace) {
            ReportChunk(mode, files, settings, chunk, tally);
            continue;
        }
        aside.reset();
        const bool redoBefore = previous && previous->AnyRedo();
        if (redoBefore)
            PutInPlaceOnWorkers(chunk.Outcomes);
        if (previous)
            ReportChunk(mode, files, settings, *previous, tally);
        previous = std::move(chunk);
        if (!redoBefore)
            aside.emplace(*previous);
    }
    aside.reset();
    if (previous)
        ReportChunk(mode, files, settings, *previous, tally);
    return tally;
}

} // namespace

bool IsStandardStream(const QString& fileName) {
    return fileName == QLatin1String("-");
}

TTextLines ReadStandardInputLines() {
    return TextLinesFromBytes(ReadStdInBytes(), StandardInputName());
}

void RegisterFormatterModeOptions(TGetOpt& getOpt) {
    getOpt.RegisterOption(
        QStringLiteral("check"),
        Translate(QStringLiteral("Print the names of the files given that formatting would "
                                 "change, writing nothing (exit code 0: none, 1: some, 2: "
                                 "failure)")),
        false);
    getOpt.RegisterOption(QStringLiteral("diff"),
                          Translate(QStringLiteral("Print a unified diff of each file given "
                                                   "against its formatted form (exit codes as "
                                                   "--check)")),
                          false);
    getOpt.RegisterOption(
        QStringLiteral("inplace"),
        Translate(QStringLiteral("Format each file given in place (exit code 1 when any fails)")),
        false);
    getOpt.RegisterOption(QStringLiteral("LineBreaks"),
                          Translate(QStringLiteral("Line break after each line. Possible values: "
                                                   "crlf, lf, source (default: crlf)")),
                          true);
    getOpt.RegisterOption(QStringLiteral("version"),
                          Translate(QStringLiteral("Print the program name and version")), false);
}

bool CommandLineTakesFileList(const QString& commandLine) {
    // Works on the raw text, so it can be asked before the options are parsed. A command line the
    // tokenizer refuses has no names and gives false.
    const QStringList names = OptionNamesIn(commandLine);
    for (const TModeOption& option : ModeOptions) {
        if (names.contains(QLatin1String(option.Name)))
            return true;
    }
    return false;
}

bool CommandLineShowsNoWindow(const QString& commandLine) {
    return CommandLineTakesFileList(commandLine) ||
           OptionNamesIn(commandLine).contains(QLatin1String("version"));
}

bool ArgumentsAskForCheck(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument = QByteArray(argv[i]).toLower();
        if (argument == "--")
            break;
        const QByteArray name = argument.split('=').first();
        if (name == "--check" || name == "--diff")
            return true;
    }
    return false;
}

QList<TFileListMode> FileListModesPassed(const TGetOpt& getOpt) {
    QList<TFileListMode> modes;
    // The result follows the order of the table and not that of the command line: "--inplace
    // --check" gives flmCheck, then flmInplace. Rejecting more than one mode is left to the
    // caller.
    for (const TModeOption& option : ModeOptions) {
        if (getOpt.OptionPassed(QLatin1String(option.Name), nullptr) > 0)
            modes.append(option.Mode);
    }
    return modes;
}

bool VersionPassed(const TGetOpt& getOpt) {
    return getOpt.OptionPassed(QStringLiteral("version"), nullptr) > 0;
}

TLineBreakMode LineBreaksValue(const QString& value) {
    if (const auto mode =
            ChoiceOf<TLineBreakMode>(value, {{QLatin1StringView("crlf"), lbmCrLf},
                                             {QLatin1StringView("lf"), lbmLf},
                                             {QLatin1StringView("source"), lbmSource}}))
        return *mode;
    throw EInvalidLineBreaks(
        Format(Translate(QStringLiteral("Invalid value \"%s\" for option LineBreaks, must be one "
                                        "of \"crlf\", \"lf\" or \"source\"")),
               {value}));
}

TContinuations ContinuationsValue(const QString& value) {
    if (const auto continuations =
            ChoiceOf<TContinuations>(value, {{QLatin1StringView("indent"), TContinuations::Indent},
                                             {QLatin1StringView("none"), TContinuations::None}}))
        return *continuations;
    throw EInvalidContinuations(
        Format(Translate(QStringLiteral("Invalid value \"%s\" for option Continuations, must be "
                                        "one of \"indent\" or \"none\"")),
               {value}));
}

QString VersionLine(const QString& progName) {
    const std::shared_ptr<IFileVersionInfo> info = std::make_shared<TApplicationInfo>();
    // Set before the version is queried; an empty version is then replaced by a readable text
    // below.
    info->SetAllowExceptions(false);
    QString version = info->GetFileVersion();
    if (version.isEmpty())
        version = Translate(QStringLiteral("<no version information>"));
    return progName + u' ' + version + u'\n';
}

int RunFileListMode(TFileListMode mode, const QStringList& files,
                    const TReadSettings& readSettings) {
    const int failed = mode == flmInplace ? FormattingFailed : ChecksFailed;
    // The values of the command line are checked before any file.
    try {
        readSettings(QString());
    } catch (const std::exception& e) {
        ReportFailure(e);
        return failed;
    }
    TFileSettings fileSettings(readSettings);
    bool anyFailed = false;
    bool anyChanges = false;
    const auto reportFailure = [&anyFailed](const std::exception& e) {
        ReportFailure(e);
        anyFailed = true;
    };
    // Settings are read, and their failures reported, in the order of the files.
    std::vector<std::optional<TFormatSettings>> settings;
    for (const QString& fileName : files)
        settings.push_back(fileSettings.Of(fileName));
    if (files.size() < 2) {
        for (qsizetype i = 0; i < files.size(); ++i) {
            if (!settings[std::size_t(i)]) {
                anyFailed = true;
                continue;
            }
            try {
                anyChanges = DoFile(mode, files.at(i), *settings[std::size_t(i)]) || anyChanges;
            } catch (const std::exception& e) {
                reportFailure(e);
            }
        }
    } else {
        const TTally tally = DoManyFiles(mode, files, settings);
        anyFailed = tally.AnyFailed || anyFailed;
        anyChanges = tally.AnyChanges || anyChanges;
    }
    if (anyFailed)
        return failed;
    return anyChanges && mode != flmInplace ? ChecksFoundChanges : 0;
}

int RunFilter(const QString& source, const QString& dest, const TReadSettings& readSettings) {
    try {
        TFormattingRun run;
        const TFormatSettings settings = readSettings(source);
        run.SetSettings(settings);
        if (!IsStandardStream(dest))
            run.HoldDestination(dest);
        if (IsStandardStream(source))
            LoadSource(run, source, settings, run.HeldDestination());
        else
            run.SetSrcFile(source);
        ComputePreview(run);
        if (IsStandardStream(dest))
            WriteToStdOut(run);
        else
            run.SavePreviewTo(dest);
        run.LeavePreviewToProcessEnd();
        return 0;
    } catch (const std::exception& e) {
        ReportFailure(e);
        return FormattingFailed;
    }
}
