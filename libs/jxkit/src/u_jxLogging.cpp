/*
 * Turns log calls into entries with a level and sends them to a callback or a text file. The calls
 * of a logger all end in the virtual WriteEntry, where the base hands the entry to its callback
 * and TFileLogger writes a line. TLogProcEnterExit holds a shared reference to its logger, so the
 * leave line still has a target. The free functions work on one shared pointer that
 * InitializeLogging fills and FinalizeLogging empties; outside that span they may find no logger
 * and then do nothing.
 */
#include "libs/jxkit/src/u_jxLogging.h"

#include "libs/jxkit/src/u_jxFileUtils.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/os/Console.h"
#include "platform/os/LocalTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ProtectedLinks.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

// Paths split at "/" only.
qsizetype NameStart(const QString& path) {
    // Without a "/" lastIndexOf gives -1, so the name starts at 0; for "logs/a.txt" it starts at
    // 5.
    return path.lastIndexOf(QLatin1Char('/')) + 1;
}

QString ExtractFileName(const QString& path) {
    return path.mid(NameStart(path));
}

// The folder part without its trailing delimiter ("/" for the root).
QString ExtractFileDir(const QString& path) {
    const qsizetype start = NameStart(path);
    if (start == 0)
        return QString();
    // For "/a.txt" start is 1, and cutting the delimiter would leave an empty string, which
    // TryOpen reads as no folder given.
    return start == 1 ? QStringLiteral("/") : path.left(start - 1);
}

// The extension of the last path component, dot included; empty if it has none.
QString ExtractFileExt(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot in a folder name does not count: in "a.b/c" the dot is at 1 and the name starts at 4,
    // so the result is empty. With no dot at all, -1 is below every start.
    return dot >= NameStart(path) ? path.mid(dot) : QString();
}

QString ChangeFileExt(const QString& path, const QString& ext) {
    return path.left(path.size() - ExtractFileExt(path).size()) + ext;
}

QString LineOf(const QString& text, TLogLevel level) {
    // The clock is read once, so the four fields belong to the same moment.
    const QTime now = LocalTimeOfDay();
    return Format(QStringLiteral("%.2d:%.2d:%.2d:%.3d"),
                  {now.hour(), now.minute(), now.second(), now.msec()}) +
           QLatin1Char('\t') + QString::number(int(level)) + QLatin1Char('\t') + text +
           QStringLiteral("\r\n");
}

// Returns a reference to the pointer itself, so callers can replace or reset it. As a
// function-local static it exists from the first call on, whatever the order in which other
// statics are initialised.
std::shared_ptr<ILogger>& TheGlobalLogger() {
    static std::shared_ptr<ILogger> logger;
    return logger;
}

} // namespace

// TAbstractLogger ---------------------------------------------------------

QString TAbstractLogger::LevelName(TLogLevel level) const {
    // Indexed by the value of TLogLevel, so the order must follow the enum; a value outside 0 to 5
    // gives an empty string.
    static const char* const names[] = {"Dump", "Trace", "Debug", "Info", "Warning", "Error"};
    const int index = int(level);
    return index >= 0 && index < 6 ? QLatin1String(names[index]) : QString();
}

void TAbstractLogger::Log(const QString& text, TLogLevel level) {
    WriteEntry(text, level);
}

// The message reads "description: class: text", without the first part when description is empty.
// It is written at error level, the stack lines at debug level, and without a hook no stack
// markers appear.
void TAbstractLogger::LogException(const Exception& e, const QString& description,
                                   bool withCallStack) {
    QString message = description.isEmpty() ? QString() : description + QStringLiteral(": ");
    message += e.ClassName() + QStringLiteral(": ") + e.Message();
    Error(message);
    const TCallStackHook& hook = ExceptionCallStackHook();
    if (!withCallStack || !hook)
        return;
    QStringList lines;
    Debug(QStringLiteral("<begin call stack>"));
    hook(lines);
    for (const QString& line : lines)
        Debug(line);
    Debug(QStringLiteral("<end call stack>"));
}

void TAbstractLogger::LogCallStack(TLogLevel level) {
    const TCallStackHook& hook = CurrentCallStackHook();
    if (!hook)
        return;
    QStringList lines;
    // Goes to WriteEntry directly, so an override of Log does not see these lines.
    WriteEntry(QStringLiteral("<begin call stack>"), level);
    hook(lines);
    for (const QString& line : lines)
        WriteEntry(line, level);
    WriteEntry(QStringLiteral("<end call stack>"), level);
}

void TAbstractLogger::SetCallback(TOnLog callback) {
    FCallback = std::move(callback);
}

void TAbstractLogger::WriteEntry(const QString& text, TLogLevel level) {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (FCallback)
        FCallback(text, level);
}

void TAbstractLogger::EnterMethod(const QString& name) {
    Log(QStringLiteral(">>") + name, llTrace);
}

void TAbstractLogger::LeaveMethod(const QString& name) {
    Log(QStringLiteral("<<") + name, llTrace);
}

std::shared_ptr<IProcLogger> TAbstractLogger::TrackMethod(const QString& name) {
    EnterMethod(name);
    // The tracker writes only the leave line, so the enter line must come first, from here.
    return std::make_shared<TLogProcEnterExit>(Self(), name);
}

void TAbstractLogger::EnterProcess(const QString& name) {
    WriteEntry(QStringLiteral("EnterProcess: ") + name, llDump);
}

void TAbstractLogger::ExitProcess(const QString& name) {
    WriteEntry(QStringLiteral("ExitProcess: ") + name, llDump);
}

void TAbstractLogger::EnterThread(const QString& name) {
    WriteEntry(QStringLiteral("EnterThread: ") + name, llDump);
}

void TAbstractLogger::ExitThread(const QString& name) {
    WriteEntry(QStringLiteral("ExitThread: ") + name, llDump);
}

std::shared_ptr<ILogger> TAbstractLogger::OpenSession(const QString&) {
    return Self();
}

std::shared_ptr<ILogger> TAbstractLogger::Self() {
    // Throws std::bad_weak_ptr when no shared_ptr owns the logger, which is also the case while
    // its constructor runs.
    return shared_from_this();
}

// TFileLogger -------------------------------------------------------------

TFileLogger::TFileLogger(const QString& filename, const QStringList& runFiles)
    : FRunFiles(runFiles) {
    // TryOpen checks against FRunFiles, which the initialiser list has filled by now. The fallback
    // passes the same checks, and if it fails too FFilename stays empty.
    FFileOpen = TryOpen(filename);
    if (!FFileOpen)
        FFileOpen = TryOpen(TFileSystem::GetTempPath() + ExtractFileName(filename));
}

TFileLogger::~TFileLogger() {
    // Closing reports nothing: a destructor must not fail.
    if (FFileOpen)
        FFile.close();
}

bool TFileLogger::TryOpen(const QString& filename) {
    // A path such as "logs/" names no file and is turned down before any folder is created.
    if (ExtractFileName(filename).isEmpty())
        return false;
    const QString folder = ExtractFileDir(filename);
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        return false;
    const TLinkEnd end = FollowLinks(QFile::encodeName(filename));
    // Checked before opening, because O_CREAT would otherwise create a run file that does not
    // exist yet.
    if (end.Error != 0 || IsRunFile(end.Path, end.Status))
        return false;
    // The name the links ended at, not a link put there meanwhile.
    const int fd =
        ::open(end.Path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    struct stat opened {};
    // The second check uses the status of the descriptor, since the name may have come to mean
    // another file after the first one.
    if (fd < 0 || ::fstat(fd, &opened) != 0 || IsRunFile(end.Path, opened) ||
        !FFile.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        // FFile owns the descriptor only once its open has succeeded; until then it must be closed
        // here.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    // Keeps the name as requested, not the link's target, so session files are placed beside that
    // name.
    FFilename = filename;
    return true;
}

// Whether path (its status, when it exists) is one of the run's files: the
// same file, or the same name where none is yet.
bool TFileLogger::IsRunFile(const QByteArray& path, const struct stat& status) const {
    const QString name = QDir::cleanPath(QFileInfo(QFile::decodeName(path)).absoluteFilePath());
    for (const QString& runFile : FRunFiles) {
        const TLinkEnd end = FollowLinks(QFile::encodeName(QFileInfo(runFile).absoluteFilePath()));
        // Device and inode together identify a file, which also catches hard links under different
        // names. An inode of 0 is taken as no status, leaving the decision to the name comparison.
        if (end.Exists && status.st_ino != 0 && end.Status.st_dev == status.st_dev &&
            end.Status.st_ino == status.st_ino)
            return true;
        if (QDir::cleanPath(QFileInfo(QFile::decodeName(end.Path)).absoluteFilePath()) == name)
            return true;
    }
    return false;
}

void TFileLogger::WriteEntry(const QString& text, TLogLevel level) {
    if (!FFileOpen || FWriteFailed)
        return;
    // UTF-8 without a mark, as every text file is written.
    const QByteArray bytes = LineOf(text, level).toUtf8();
    // QFile buffers, so a full disk may show only at the flush. Flushing each line ties the
    // failure to its entry and hands the line to the system at once.
    if (FFile.write(bytes) != bytes.size() || !FFile.flush())
        ReportWriteFailure();
}

// Entries are written from destructors and while failures unwind: a failed
// write must neither raise nor repeat its report for every line.
void TFileLogger::ReportWriteFailure() {
    // Set before anything else, so an entry logged during the report is dropped instead of failing
    // again.
    FWriteFailed = true;
    // Must be read before unsetError, which clears the text.
    const QString reason = FFile.errorString();
    FFile.unsetError();
    try {
        WriteStdErr(Format(TranslateLibText(QStringLiteral("Cannot write to the log file \"%s\": "
                                                           "%s. The log ends here; the program "
                                                           "goes on.")),
                           {FFilename, reason}) +
                    u'\n');
    } catch (...) {
        // Reporting is all that is left to do here; it must not end the program.
    }
}

std::shared_ptr<ILogger> TFileLogger::OpenSession(const QString& name) {
    // For "logs/run.txt" and the session "a", ext is ".txt", base is "logs/run_a" and the session
    // file "logs/run_a.txt".
    const QString ext = ExtractFileExt(FFilename);
    const QString base = ChangeFileExt(FFilename, QString()) + QLatin1Char('_') + name;
    const QString sessionFile = ChangeFileExt(base, ext);
    WriteEntry(QStringLiteral("Opening log session \"") + name + QStringLiteral("\" to file \"") +
                   sessionFile + QLatin1Char('"'),
               llInfo);
    return std::make_shared<TFileLogger>(sessionFile);
}

// TLogProcEnterExit -------------------------------------------------------

TLogProcEnterExit::TLogProcEnterExit(std::shared_ptr<ILogger> logger, const QString& proc)
    : FProc(proc)
    , FLogger(std::move(logger)) {}

TLogProcEnterExit::~TLogProcEnterExit() {
    // The leave line is written while an exception may be unwinding: a
    // failure to write it must not end the process.
    try {
        FLogger->LeaveMethod(FProc);
    } catch (...) {
    }
}

void TLogProcEnterExit::Log(const QString& text, TLogLevel level) {
    FLogger->WriteEntry(FProc + QStringLiteral(": ") + text, level);
}

// Process-wide state --------------------------------------------------------

void SetGlobalLogger(std::shared_ptr<ILogger> logger) {
    if (!logger)
        logger = std::make_shared<TNoLogging>();
    TheGlobalLogger() = std::move(logger);
}

std::shared_ptr<ILogger> GlobalLogger() {
    return TheGlobalLogger();
}

void LogError(const QString& text) {
    // The copy keeps the logger alive through the call even if the global one is replaced
    // meanwhile.
    if (const auto logger = TheGlobalLogger())
        logger->Error(text);
}

void LogInfo(const QString& text) {
    if (const auto logger = TheGlobalLogger())
        logger->Info(text);
}

void LogDebug(const QString& text) {
    if (const auto logger = TheGlobalLogger())
        logger->Debug(text);
}

TCallStackHook& ExceptionCallStackHook() {
    static TCallStackHook hook;
    return hook;
}

TCallStackHook& CurrentCallStackHook() {
    static TCallStackHook hook;
    return hook;
}

void InstallQtMessageLogging() {
    // Initialised on the first call only; a later call from another thread does not change it.
    // Being static, it can be read by the lambda without a capture, which the conversion to a
    // plain function pointer requires.
    static const std::thread::id installingThread = std::this_thread::get_id();
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            WriteStdErr(QStringLiteral("Qt: ") + message + u'\n');
        // Writing the entry may make Qt speak again.
        static bool handling = false;
        // The thread test comes first, so only the installing thread reads or writes handling and
        // it needs no lock. A message raised while one is being logged is dropped, which stops
        // endless recursion.
        if (std::this_thread::get_id() != installingThread || handling)
            return;
        handling = true;
        LogDebug(QStringLiteral("Qt: ") + message);
        handling = false;
    });
}

void InitializeLogging() {
    // A logger set before start-up is kept.
    if (!TheGlobalLogger())
        SetGlobalLogger(nullptr);
}

void FinalizeLogging() {
    // The logger is destroyed here only if nobody else, such as a live method tracker, still holds
    // it.
    TheGlobalLogger().reset();
}
