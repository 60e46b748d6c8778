#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Exception;

// The process-wide logger and the loggers behind it. Loggers are shared:
// create them with std::make_shared and hold them by std::shared_ptr; a logger
// dies with its last holder.

enum TLogLevel { llDump = 0, llTrace = 1, llDebug = 2, llInfo = 3, llWarning = 4, llError = 5 };

// Receives entries; counts as set when the function is not empty.
using TOnLog = std::function<void(const QString& s, TLogLevel level)>;

// Appends the lines of a call stack to the list it is given.
using TCallStackHook = std::function<void(QStringList& lines)>;

// Traces one method: writes "<name>: <text>" entries; its end writes the leave line.
class IProcLogger {
public:
    virtual ~IProcLogger() = default;
    virtual void Log(const QString& text, TLogLevel level) = 0;
    virtual void Error(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
    virtual void Info(const QString& text) = 0;
    virtual void Debug(const QString& text) = 0;
    virtual void Dump(const QString& text) = 0;
};

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual QString LevelName(TLogLevel level) const = 0;
    virtual void Log(const QString& text, TLogLevel level) = 0;
    virtual void LogException(const Exception& e, const QString& description = QString(),
                              bool withCallStack = false) = 0;
    virtual void LogCallStack(TLogLevel level) = 0;
    virtual void Error(const QString& text) = 0;
    virtual void Warning(const QString& text) = 0;
    virtual void Info(const QString& text) = 0;
    virtual void Debug(const QString& text) = 0;
    virtual void Trace(const QString& text) = 0;
    virtual void Dump(const QString& text) = 0;
    virtual void Enter(const QString& name) = 0;
    virtual void Leave(const QString& name) = 0;
    virtual void SetCallback(TOnLog callback) = 0;
    virtual void WriteEntry(const QString& text, TLogLevel level) = 0;
    virtual void WriteError(const QString& text) = 0;
    virtual void WriteWarning(const QString& text) = 0;
    virtual void WriteInfo(const QString& text) = 0;
    virtual void WriteDebug(const QString& text) = 0;
    virtual void WriteDump(const QString& text) = 0;
    virtual void EnterMethod(const QString& name) = 0;
    virtual void LeaveMethod(const QString& name) = 0;
    virtual std::shared_ptr<IProcLogger> TrackMethod(const QString& name) = 0;
    virtual void EnterProcess(const QString& name) = 0;
    virtual void ExitProcess(const QString& name) = 0;
    virtual void EnterThread(const QString& name) = 0;
    virtual void ExitThread(const QString& name) = 0;
    virtual std::shared_ptr<ILogger> OpenSession(const QString& name) = 0;
};

// Base of all loggers: entries go to the callback, if one is set.
class TAbstractLogger : public ILogger, public std::enable_shared_from_this<TAbstractLogger> {
public:
    QString LevelName(TLogLevel level) const final;
    void Log(const QString& text, TLogLevel level) override;
    void LogException(const Exception& e, const QString& description = QString(),
                      bool withCallStack = false) final;
    void LogCallStack(TLogLevel level) final;
    void Error(const QString& text) final { Log(text, llError); }
    void Warning(const QString& text) final { Log(text, llWarning); }
    void Info(const QString& text) final { Log(text, llInfo); }
    void Debug(const QString& text) final { Log(text, llDebug); }
    void Trace(const QString& text) final { Log(text, llTrace); }
    void Dump(const QString& text) final { Log(text, llDump); }
    void Enter(const QString& name) final { EnterMethod(name); }
    void Leave(const QString& name) final { LeaveMethod(name); }
    void SetCallback(TOnLog callback) override;
    void WriteEntry(const QString& text, TLogLevel level) override;
    void WriteError(const QString& text) final { WriteEntry(text, llError); }
    void WriteWarning(const QString& text) final { WriteEntry(text, llWarning); }
    void WriteInfo(const QString& text) final { WriteEntry(text, llInfo); }
    void WriteDebug(const QString& text) final { WriteEntry(text, llDebug); }
    void WriteDump(const QString& text) final { WriteEntry(text, llDump); }
    void EnterMethod(const QString& name) override;
    void LeaveMethod(const QString& name) override;
    std::shared_ptr<IProcLogger> TrackMethod(const QString& name) override;
    void EnterProcess(const QString& name) override;
    void ExitProcess(const QString& name) override;
    void EnterThread(const QString& name) override;
    void ExitThread(const QString& name) override;
    std::shared_ptr<ILogger> OpenSession(const QString& name) override;

protected:
    // This logger as a shared reference (it must be owned by a shared_ptr).
    std::shared_ptr<ILogger> Self();

private:
    TOnLog FCallback;
};

// Discards everything, unless a callback is set.
class TNoLogging final : public TAbstractLogger {};

// Appends time-stamped lines to a text file:
// "hh:mm:ss:zzz" TAB level-number TAB text CR LF, in UTF-8.
class TFileLogger final : public TAbstractLogger {
public:
    // Opens the file (creating its folders, appending to an existing file);
    // when that fails, a file of the same name in the temporary folder. When
    // both fail, the logger discards every entry. Writes nothing. A file that
    // one of runFiles names (the files a run reads and writes) is never
    // opened, nor a symbolic link the protected-link rule does not follow:
    // that counts as a failure to open.
    explicit TFileLogger(const QString& filename, const QStringList& runFiles = {});
    ~TFileLogger() override;

    // A line that cannot be written (a full disk) ends the log: the failure
    // is reported once on standard error, later entries are dropped, and the
    // work that logs goes on.
    void WriteEntry(const QString& text, TLogLevel level) override;
    // A logger of its own for the sibling file "<base>_<name><ext>".
    std::shared_ptr<ILogger> OpenSession(const QString& name) override;

    // The path of the file actually opened; empty while none is open.
    const QString& Filename() const { return FFilename; }
    bool FileOpen() const { return FFileOpen; }
    // A write failed; nothing is written any more.
    bool WriteFailed() const { return FWriteFailed; }

private:
    bool TryOpen(const QString& filename);
    bool IsRunFile(const QByteArray& path, const struct stat& status) const;
    void ReportWriteFailure();

    QString FFilename;
    bool FFileOpen = false;
    bool FWriteFailed = false;
    QFile FFile;
    QStringList FRunFiles;
};

// Writes ">>Name" at creation (through TrackMethod) and "<<Name" when the last
// reference goes, also when a scope is left by an exception.
class TLogProcEnterExit final : public IProcLogger {
public:
    TLogProcEnterExit(std::shared_ptr<ILogger> logger, const QString& proc);
    ~TLogProcEnterExit() override;

    void Log(const QString& text, TLogLevel level) override;
    void Error(const QString& text) override { Log(text, llError); }
    void Warning(const QString& text) override { Log(text, llWarning); }
    void Info(const QString& text) override { Log(text, llInfo); }
    void Debug(const QString& text) override { Log(text, llDebug); }
    void Dump(const QString& text) override { Log(text, llDump); }

private:
    QString FProc;
    std::shared_ptr<ILogger> FLogger;
};

// Makes logger the process-wide logger; an empty one installs a fresh TNoLogging.
void SetGlobalLogger(std::shared_ptr<ILogger> logger);
std::shared_ptr<ILogger> GlobalLogger();

// The way the rest of the system logs; without a logger they do nothing.
void LogError(const QString& text);
void LogInfo(const QString& text);
void LogDebug(const QString& text);

// Optional call-stack providers; nothing in the system installs one.
TCallStackHook& ExceptionCallStackHook();
TCallStackHook& CurrentCallStackHook();

// Qt's own messages (warnings of its plugins, of QStandardPaths, ...) go to
// the process-wide logger at debug level as "Qt: <message>", never to
// standard error, so that they do not reach a user's terminal; a fatal one,
// which ends the process, also goes to standard error. Messages from threads
// other than the installing one are dropped: the logger lives on that thread.
void InstallQtMessageLogging();

// Start-up of the unit: a discarding logger becomes the process-wide logger
// (once). Finalisation releases it, which closes a log file.
void InitializeLogging();
void FinalizeLogging();
