/*
 * Replaces files through a writer callback that receives a file descriptor, then looks at the
 * content, the directory and the signal handlers left behind. Listing the directory with hidden
 * files included shows whether a temporary file stayed. The signal test looks at the handlers from
 * inside the callback, since that is when a save is under way.
 */
#include "platform/rtl/FileReplace.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// A short write counts as a failure, as the caller only learns true or false.
bool WriteText(int fd, const char* text) {
    return ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text));
}

// The temporary file beside a destination gets a name the file system takes,
// however long the destination's own name is.
TEST(FileReplace, ReplacesFilesWithNamesOfEveryLegalLength) {
    const QString twoByteLetters = QString(127, QChar(0xE4)); // 254 bytes in UTF-8
    // The last two names are both 254 + 1 = 255 bytes long. The x before or behind the letters
    // shifts them by one byte, so a cut at any given byte inside the letters splits one in exactly
    // one of the two names.
    const QStringList names = {"a",
                               QString(200, 'n'),
                               QString(247, 'n'),
                               QString(248, 'n'),
                               QString(255, 'n'),
                               twoByteLetters + 'x',
                               'x' + twoByteLetters};
    for (const QString& name : names) {
        ASSERT_EQ(QFile::encodeName(name).size() <= 255, true);
        for (const bool exists : {false, true}) {
            // A fresh directory for each run, so the listing below can expect exactly one entry.
            TempDir dir;
            const QString path = dir.File(name);
            if (exists)
                dir.Write(name, "old");
            ReplaceFileContent(path, [](int fd) { return WriteText(fd, "new"); });
            EXPECT_EQ(ReadBytes(path), "new") << name.size() << " characters";
            EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      QStringList{name})
                << name.size() << " characters";
        }
    }
}

TEST(FileReplace, AFailingWriterRaisesTheWriteErrorAndKeepsTheOldFile) {
    TempDir dir;
    const QString path = dir.Write("out.ini", "old");
    try {
        ReplaceFileContent(path, [](int fd) {
            // Part of the new content is written first, so the old file survives only if the
            // writing goes elsewhere.
            static_cast<void>(WriteText(fd, "half"));
            // The error text is taken from errno after the callback returns false, so it is set
            // last, where no later call can change it.
            errno = ENOSPC;
            return false;
        });
        FAIL() << "nothing raised";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), "Cannot write file \"" + path + "\". No space left on device");
    }
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ini"});
}

// The handler that removes the temporary file is there only during a save,
// and a signal ignored (a run under nohup) stays ignored.
TEST(FileReplace, LeavesTheHandlingOfSignalsAsItFoundIt) {
    const int ending[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction before[3]{};
    for (int i = 0; i < 3; ++i) {
        // Puts each signal into a known state, however the test program was started, and keeps its
        // former action in before.
        struct sigaction given {};
        given.sa_handler = ending[i] == SIGHUP ? SIG_IGN : SIG_DFL;
        ASSERT_EQ(::sigaction(ending[i], &given, &before[i]), 0);
    }
    struct sigaction during[3]{};
    TempDir dir;
    ReplaceFileContent(dir.File("out.ini"), [&](int fd) {
        // With a null new action sigaction only reports the current one, so looking changes
        // nothing.
        for (int i = 0; i < 3; ++i)
            ::sigaction(ending[i], nullptr, &during[i]);
        return WriteText(fd, "new");
    });
    EXPECT_NE(during[0].sa_handler, SIG_DFL);
    EXPECT_NE(during[1].sa_handler, SIG_DFL);
    EXPECT_EQ(during[2].sa_handler, SIG_IGN);
    // One call does two things: it hands out the action the save left and puts back the one from
    // before the test.
    for (int i = 0; i < 3; ++i) {
        struct sigaction after {};
        ::sigaction(ending[i], &before[i], &after);
        EXPECT_EQ(after.sa_handler, ending[i] == SIGHUP ? SIG_IGN : SIG_DFL) << ending[i];
    }
}

} // namespace
