/*
 * Checks the loggers by what they leave behind: the exact bytes of a log file, or the entries that
 * a callback on a TNoLogging collects. The Logging fixture stops the clock at a fixed time, so
 * whole lines can be compared, and takes back the process-wide settings after each test. The tests
 * go from the line format through fallback places and failed writes to method trackers, call
 * stacks, log sessions and the global logger.
 */
#include "libs/jxkit/src/u_jxLogging.h"

#include "platform/os/LocalTime.h"
#include "platform/rtl/Exceptions.h"
#include "tests/libs/jxkit/src/main/OutputCapture.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Entries = std::vector<std::pair<QString, TLogLevel>>;

// A discarding logger whose callback records every entry.
std::shared_ptr<TNoLogging> Recorder(Entries& entries) {
    auto logger = std::make_shared<TNoLogging>();
    // The callback holds the vector by reference, so the vector must outlive any logging; the
    // tests therefore declare it before the logger.
    logger->SetCallback(
        [&entries](const QString& s, TLogLevel level) { entries.emplace_back(s, level); });
    return logger;
}

class Logging : public ::testing::Test {
protected:
    void SetUp() override {
        // 13:07:09 and 45 milliseconds, which a log line shows as 13:07:09:045, padded to three
        // digits.
        SetLocalTimeOfDayClock([] { return QTime(13, 7, 9, 45); });
    }
    // The clock, TMPDIR and the global logger belong to the process, so a value left behind would
    // reach the next test.
    void TearDown() override {
        SetLocalTimeOfDayClock({});
        qunsetenv("TMPDIR");
        FinalizeLogging();
    }

    // The bytes expected for one entry at the fixed time; Line(5, "x") is the time, a tab, 5, a
    // tab, x and CR LF.
    static QByteArray Line(int level, const char* text) {
        return QByteArray("13:07:09:045\t") + QByteArray::number(level) + '\t' + text + "\r\n";
    }

    TempDir FDir;
};

TEST_F(Logging, AFileLineIsTimeTabLevelTabTextCrLf) {
    const QString path = FDir.File(QStringLiteral("app.log"));
    {
        const auto logger = std::make_shared<TFileLogger>(path);
        EXPECT_TRUE(logger->FileOpen());
        EXPECT_EQ(logger->Filename(), path);
        EXPECT_EQ(ReadBytes(path), QByteArray()); // opening writes nothing
        logger->Error(QStringLiteral("x"));
        EXPECT_EQ(ReadBytes(path), Line(5, "x")); // flushed at once
    }
    // The logger is gone by now, so this shows that closing adds nothing. The line is spelled out
    // in full to check the Line helper as well.
    EXPECT_EQ(ReadBytes(path), QByteArray("13:07:09:045\t5\tx\r\n"));
}

TEST_F(Logging, EveryLevelIsWrittenAsItsNumber) {
    const QString path = FDir.File(QStringLiteral("levels.log"));
    const auto logger = std::make_shared<TFileLogger>(path);
    logger->Dump(QStringLiteral("a"));
    logger->Trace(QStringLiteral("b"));
    logger->Debug(QStringLiteral("c"));
    logger->Info(QStringLiteral("d"));
    logger->Warning(QStringLiteral("e"));
    logger->Error(QStringLiteral("f"));
    // The Write forms must give the same numbers as the short ones: 0 for a dump, 4 for a warning.
    logger->WriteDump(QStringLiteral("g"));
    logger->WriteWarning(QStringLiteral("h"));
    EXPECT_EQ(ReadBytes(path), Line(0, "a") + Line(1, "b") + Line(2, "c") + Line(3, "d") +
                                   Line(4, "e") + Line(5, "f") + Line(0, "g") + Line(4, "h"));
    const char* names[] = {"Dump", "Trace", "Debug", "Info", "Warning", "Error"};
    // Relies on the levels being consecutive from llDump to llError, in the order of the names
    // above.
    for (int level = llDump; level <= llError; ++level)
        EXPECT_EQ(logger->LevelName(TLogLevel(level)), QLatin1String(names[level]));
}

TEST_F(Logging, TextIsWrittenUnchangedInUtf8WithoutAMark) {
    const QString path = FDir.File(QStringLiteral("text.log"));
    // The temporary logger is destroyed at the end of this statement, so the file is closed before
    // it is read. The line break inside the text is not escaped, so one entry may cover two lines
    // of the file.
    std::make_shared<TFileLogger>(path)->Info(QStringLiteral("two\r\nlines € Ω"));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("13:07:09:045\t3\ttwo\r\nlines \xE2\x82\xAC \xCE\xA9\r\n"));
}

TEST_F(Logging, AnExistingFileIsAppendedTo) {
    const QString path = FDir.Write(QStringLiteral("app.log"), "earlier line\r\n");
    std::make_shared<TFileLogger>(path)->Info(QStringLiteral("new"));
    EXPECT_EQ(ReadBytes(path), QByteArray("earlier line\r\n") + Line(3, "new"));
}

TEST_F(Logging, TheWholeFolderChainIsCreated) {
    const QString path = FDir.File(QStringLiteral("a/b/c/app.log"));
    const auto logger = std::make_shared<TFileLogger>(path);
    logger->Info(QStringLiteral("deep"));
    EXPECT_EQ(ReadBytes(path), Line(3, "deep"));
}

TEST_F(Logging, WhenTheFileCannotBeMadeTheTemporaryFolderTakesIt) {
    TempDir temp;
    // Must be set before the logger is made, as the file is already open once the constructor has
    // returned.
    qputenv("TMPDIR", QFile::encodeName(temp.Path()));
    // A plain file where a folder is needed: "plain/sub" cannot be created, whatever rights the
    // user has.
    FDir.Write(QStringLiteral("plain"), "a file, not a folder");
    const auto logger =
        std::make_shared<TFileLogger>(FDir.File(QStringLiteral("plain/sub/app.log")));
    // Only the file name survives the move to the temporary folder, not its sub folder. The
    // expected path has its symbolic links resolved, because Filename() is compared as text.
    const QString fallBack = QDir(temp.Path()).canonicalPath() + QStringLiteral("/app.log");
    EXPECT_TRUE(logger->FileOpen());
    EXPECT_EQ(logger->Filename(), fallBack);
    logger->Error(QStringLiteral("x"));
    EXPECT_EQ(ReadBytes(fallBack), Line(5, "x"));
}

TEST_F(Logging, WhenNeitherPlaceWorksEntriesVanishSilently) {
    const QString plain = FDir.Write(QStringLiteral("plain"), "a file");
    // TMPDIR names a plain file too, so the fallback fails in the same way as the first place.
    qputenv("TMPDIR", QFile::encodeName(plain));
    const auto logger = std::make_shared<TFileLogger>(plain + QStringLiteral("/sub/app.log"));
    EXPECT_FALSE(logger->FileOpen());
    EXPECT_EQ(logger->Filename(), QString());
    EXPECT_NO_THROW(logger->Error(QStringLiteral("x")));
    // An empty file name ends in the same state: not open, and entries are dropped without an
    // exception.
    const auto unnamed = std::make_shared<TFileLogger>(QString());
    EXPECT_FALSE(unnamed->FileOpen());
    EXPECT_NO_THROW(unnamed->Info(QStringLiteral("x")));
}

// Entries are written from destructors and while failures unwind, where
// raising would end the process.
TEST_F(Logging, AFailedWriteIsReportedOnceOnStandardErrorAndEndsTheLog) {
    // On Linux this device opens normally and fails each write with "no space left", so the error
    // appears at the first entry and not on opening.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    const auto logger = std::make_shared<TFileLogger>(QStringLiteral("/dev/full"));
    ASSERT_TRUE(logger->FileOpen());
    OutputCapture err(STDERR_FILENO);
    EXPECT_NO_THROW(logger->Error(QStringLiteral("x")));
    EXPECT_NO_THROW(logger->Info(QStringLiteral("y")));
    // The returned tracker is destroyed at once, so both its enter and its leave entry are
    // attempted after the failure. The captured text must still hold just one message.
    EXPECT_NO_THROW(logger->TrackMethod(QStringLiteral("Method")));
    EXPECT_TRUE(logger->WriteFailed());
    EXPECT_EQ(err.Text(), QStringLiteral("Cannot write to the log file \"/dev/full\": No space "
                                         "left on device. The log ends here; the program goes "
                                         "on.\n"));
}

TEST_F(Logging, QtMessagesGoToTheLoggerAtDebugLevelAndNotToStandardError) {
    Entries entries;
    SetGlobalLogger(Recorder(entries));
    InstallQtMessageLogging();
    OutputCapture err(STDERR_FILENO);
    qWarning("a warning of Qt's");
    qCritical("a critical one");
    qDebug("and a debug message");
    // Joined at once, so the message has been handled before the handler is removed. It must
    // appear neither in the entries nor on standard error.
    std::thread([] { qWarning("from another thread"); }).join();
    // Null brings back Qt's default handler. Doing it before the checks keeps later Qt messages
    // away from the local vector.
    qInstallMessageHandler(nullptr);
    EXPECT_EQ(err.Text(), QString());
    // All three come out as llDebug, whatever their Qt severity.
    EXPECT_EQ(entries, (Entries{{QStringLiteral("Qt: a warning of Qt's"), llDebug},
                                {QStringLiteral("Qt: a critical one"), llDebug},
                                {QStringLiteral("Qt: and a debug message"), llDebug}}));
}

TEST_F(Logging, CallbacksReachOnlyTheAbstractWritingPrimitive) {
    Entries entries;
    const auto none = Recorder(entries);
    none->Info(QStringLiteral("to the callback"));
    const QString path = FDir.File(QStringLiteral("cb.log"));
    const auto file = std::make_shared<TFileLogger>(path);
    // A file logger accepts a callback but writes to its file instead, so this entry must not
    // appear in the vector.
    file->SetCallback(
        [&entries](const QString& s, TLogLevel level) { entries.emplace_back(s, level); });
    file->Info(QStringLiteral("to the file"));
    EXPECT_EQ(entries, (Entries{{QStringLiteral("to the callback"), llInfo}}));
    EXPECT_EQ(ReadBytes(path), Line(3, "to the file"));
    EXPECT_NO_THROW(std::make_shared<TNoLogging>()->Error(QStringLiteral("discarded")));
}

TEST_F(Logging, TheTrackerWritesEnterAndLeaveAlsoWhenAnExceptionLeavesTheScope) {
    Entries entries;
    const auto logger = Recorder(entries);
    {
        const auto tracker = logger->TrackMethod(QStringLiteral("Load"));
        tracker->Info(QStringLiteral("ready"));
        tracker->Error(QStringLiteral("bad"));
    }
    try {
        const auto tracker = logger->TrackMethod(QStringLiteral("Save"));
        // Unwinding destroys the tracker before the handler is entered, so "<<Save" is written
        // without an explicit call.
        throw EAbort();
    } catch (const EAbort&) {
    }
    EXPECT_EQ(entries, (Entries{{QStringLiteral(">>Load"), llTrace},
                                {QStringLiteral("Load: ready"), llInfo},
                                {QStringLiteral("Load: bad"), llError},
                                {QStringLiteral("<<Load"), llTrace},
                                {QStringLiteral(">>Save"), llTrace},
                                {QStringLiteral("<<Save"), llTrace}}));
}

TEST_F(Logging, TheTrackerKeepsItsLoggerAlive) {
    const QString path = FDir.File(QStringLiteral("track.log"));
    std::shared_ptr<IProcLogger> tracker;
    {
        const auto logger = std::make_shared<TFileLogger>(path);
        tracker = logger->TrackMethod(QStringLiteral("Run"));
    }
    // The local logger variable is already gone, so only the tracker can still hold the logger.
    // Letting go of it writes the leave entry, and the file must still be open for that.
    tracker.reset();
    EXPECT_EQ(ReadBytes(path), Line(1, ">>Run") + Line(1, "<<Run"));
}

// Method entries are made at llTrace with >> and <<, process and thread entries at llDump with a
// word in front.
TEST_F(Logging, MethodProcessAndThreadEntries) {
    Entries entries;
    const auto logger = Recorder(entries);
    logger->Enter(QStringLiteral("m"));
    logger->Leave(QStringLiteral("m"));
    logger->EnterProcess(QStringLiteral("p"));
    logger->ExitProcess(QStringLiteral("p"));
    logger->EnterThread(QStringLiteral("t"));
    logger->ExitThread(QStringLiteral("t"));
    EXPECT_EQ(entries, (Entries{{QStringLiteral(">>m"), llTrace},
                                {QStringLiteral("<<m"), llTrace},
                                {QStringLiteral("EnterProcess: p"), llDump},
                                {QStringLiteral("ExitProcess: p"), llDump},
                                {QStringLiteral("EnterThread: t"), llDump},
                                {QStringLiteral("ExitThread: t"), llDump}}));
}

TEST_F(Logging, ExceptionsAndCallStacks) {
    Entries entries;
    const auto logger = Recorder(entries);
    logger->LogException(EConvertError(QStringLiteral("bad")), QStringLiteral("Loading"));
    // The last argument asks for the call stack. No hook is installed yet, so neither this call
    // nor LogCallStack adds a line, not even the begin and end marks. The empty text also leaves
    // out the "Loading: " part.
    logger->LogException(EConvertError(QStringLiteral("bad")), QString(), true);
    logger->LogCallStack(llInfo);
    EXPECT_EQ(entries, (Entries{{QStringLiteral("Loading: EConvertError: bad"), llError},
                                {QStringLiteral("EConvertError: bad"), llError}}));

    entries.clear();
    // One hook supplies the frames of an exception, the other those of the current position; the
    // different frame names show which one was asked.
    ExceptionCallStackHook() = [](QStringList& lines) { lines << QStringLiteral("frame 1"); };
    CurrentCallStackHook() = [](QStringList& lines) { lines << QStringLiteral("frame A"); };
    logger->LogException(EAbort(), QString(), true);
    logger->LogCallStack(llWarning);
    // The hooks are process-wide and TearDown does not clear them, so the test does it here.
    ExceptionCallStackHook() = nullptr;
    CurrentCallStackHook() = nullptr;
    // The stack of an exception is written at llDebug although the exception itself is an error;
    // LogCallStack uses the level it is given.
    EXPECT_EQ(entries, (Entries{{QStringLiteral("EAbort: Operation aborted"), llError},
                                {QStringLiteral("<begin call stack>"), llDebug},
                                {QStringLiteral("frame 1"), llDebug},
                                {QStringLiteral("<end call stack>"), llDebug},
                                {QStringLiteral("<begin call stack>"), llWarning},
                                {QStringLiteral("frame A"), llWarning},
                                {QStringLiteral("<end call stack>"), llWarning}}));
}

// A parent log file, the name of a session and the session file expected for them, both files
// relative to the test folder.
struct SessionCase {
    const char* parent;
    const char* name;
    const char* session;
};

// Logging is already a GoogleTest fixture, so only the parameter interface is added; TestWithParam
// would bring in the Test base a second time.
class LogSession : public Logging, public ::testing::WithParamInterface<SessionCase> {};

TEST_P(LogSession, IsASiblingFileAnnouncedInTheParent) {
    const SessionCase& c = GetParam();
    const QString parentPath = FDir.File(QString::fromUtf8(c.parent));
    const QString sessionPath = FDir.File(QString::fromUtf8(c.session));
    const auto parent = std::make_shared<TFileLogger>(parentPath);
    const auto session = parent->OpenSession(QString::fromUtf8(c.name));
    session->Info(QStringLiteral("in the session"));
    // The parent gets one line at level 3 with the session's name and full path; the session's own
    // entries go only to its own file.
    EXPECT_EQ(ReadBytes(parentPath), QByteArray("13:07:09:045\t3\tOpening log session \"") +
                                         c.name + "\" to file \"" + QFile::encodeName(sessionPath) +
                                         "\"\r\n");
    EXPECT_EQ(ReadBytes(sessionPath), Line(3, "in the session"));
}

// The name is joined with "_" and the parent's extension then replaces whatever follows the last
// dot: "app_v1.2" becomes "app_v1.log". A parent without an extension gives none, and a dot in the
// folder name does not count as one.
INSTANTIATE_TEST_SUITE_P(Names, LogSession,
                         ::testing::Values(SessionCase{"app.log", "worker", "app_worker.log"},
                                           SessionCase{"app.log", "v1.2", "app_v1.log"},
                                           SessionCase{"app", "worker", "app_worker"},
                                           SessionCase{"logs.d/app", "x", "logs.d/app_x"}));

TEST_F(Logging, SessionsOfADiscardingOrClosedLogger) {
    const auto none = std::make_shared<TNoLogging>();
    // A discarding logger returns itself, since there is no file to put a sibling beside.
    EXPECT_EQ(none->OpenSession(QStringLiteral("worker")), none);

    // A closed file logger has no file name: its session file is "_" + name,
    // relative to the current folder.
    const QString plain = FDir.Write(QStringLiteral("plain"), "a file");
    qputenv("TMPDIR", QFile::encodeName(plain));
    const auto closed = std::make_shared<TFileLogger>(plain + QStringLiteral("/x/app.log"));
    const QString saved = QDir::currentPath();
    // Changed before the session is opened, so that its relative file lands in the test folder.
    // The current folder belongs to the whole process and is therefore put back before the check.
    QDir::setCurrent(FDir.Path());
    const auto session = closed->OpenSession(QStringLiteral("v1.2"));
    session->Info(QStringLiteral("here"));
    QDir::setCurrent(saved);
    // The parent has no extension to hand on, so "_v1.2" is cut to "_v1".
    EXPECT_EQ(ReadBytes(FDir.File(QStringLiteral("_v1"))), Line(3, "here"));
}

TEST_F(Logging, TheProcessWideLogger) {
    // Starts from the state without a global logger, in which LogError must simply do nothing.
    FinalizeLogging();
    EXPECT_NO_THROW(LogError(QStringLiteral("nobody listens")));
    InitializeLogging();
    const auto installed = GlobalLogger();
    EXPECT_TRUE(std::dynamic_pointer_cast<TNoLogging>(installed));
    InitializeLogging();
    // A second initialisation keeps the logger already installed, so one that is in use is not
    // replaced.
    EXPECT_EQ(GlobalLogger(), installed);

    const QString path = FDir.File(QStringLiteral("global.log"));
    // A weak reference watches the logger without keeping it alive. With the shared pointer moved
    // into SetGlobalLogger, the global one is the only owner left.
    std::weak_ptr<ILogger> file;
    {
        auto logger = std::make_shared<TFileLogger>(path);
        file = logger;
        SetGlobalLogger(std::move(logger));
    }
    LogError(QStringLiteral("e"));
    LogInfo(QStringLiteral("i"));
    LogDebug(QStringLiteral("d"));
    EXPECT_EQ(ReadBytes(path), Line(5, "e") + Line(3, "i") + Line(2, "d"));

    SetGlobalLogger(nullptr);
    EXPECT_TRUE(file.expired()); // the last reference went: the file is closed
    // Setting null installs a discarding logger, so the global pointer is not null afterwards,
    // unlike after FinalizeSupportUnits.
    EXPECT_TRUE(std::dynamic_pointer_cast<TNoLogging>(GlobalLogger()));
    EXPECT_NO_THROW(LogInfo(QStringLiteral("discarded")));
}

} // namespace
