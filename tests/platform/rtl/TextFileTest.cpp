#include "platform/rtl/TextFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

struct ReadCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

TEST(TextFile, ReadsMarksAndLineBreaks) {
    const QString umlaut = QString::fromUtf8("ä");
    const std::vector<ReadCase> cases = {
        {"empty", "", {}},
        {"no final break", "a\r\nb", {"a", "b"}},
        {"final break adds no line", "a\n", {"a"}},
        {"CR, LF and CR LF", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"empty lines kept", "\n\r\n\r", {"", "", ""}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"ANSI", "\xE4\x80", {umlaut + QChar(0x20AC)}},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA4\r\nx", {umlaut, "x"}},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE\xE4\x00\n\x00", 6), {umlaut}},
        {"UTF-16 BE mark", QByteArray("\xFE\xFF\x00\xE4\x00\r\x00y", 8), {umlaut, "y"}},
        {"only a mark", "\xEF\xBB\xBF", {}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const QString path = dir.Write("in.ini", c.bytes);
        EXPECT_EQ(LoadLinesFromFile(path), c.lines) << c.name;
    }
}

TEST(TextFile, RefusesContentThatDoesNotDecode) {
    struct BadCase {
        QByteArray bytes;
        const char* message;
    };
    const std::vector<BadCase> cases = {
        {QByteArray("a\nb\0c", 5), "contains a NUL character (line 2)."},
        {QByteArray("\xEF\xBB\xBF"
                    "ok\n\xC3(",
                    7),
         "is marked as UTF-8 but is not valid UTF-8 (line 2)."},
        {"\xEF\xBB\xBF\xED\xA0\x80", "is marked as UTF-8 but is not valid UTF-8 (line 1)."},
        {QByteArray("\xFF\xFE"
                    "a\0b",
                    5),
         "is marked as UTF-16 but is not valid UTF-16 (line 1)."},
        {QByteArray("\xFE\xFF\xD8\x00\x00x", 6),
         "is marked as UTF-16 but is not valid UTF-16 (line 1)."},
    };
    TempDir dir;
    for (const auto& c : cases) {
        const QString path = dir.Write("bad.ini", c.bytes);
        try {
            LoadLinesFromFile(path);
            ADD_FAILURE() << c.message;
        } catch (const EEncodingError& e) {
            EXPECT_EQ(e.Message(), "File \"" + path + "\" " + c.message);
        }
    }
}

TEST(TextFile, OpenErrorsNameTheFullPathAndSystemText) {
    TempDir dir;
    QDir::setCurrent(dir.Path());
    try {
        LoadLinesFromFile("missing.ini");
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.File("missing.ini") +
                                   "\". No such file or directory");
    }
    try {
        LoadLinesFromFile(dir.Path());
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.Path() + "\". Is a directory");
    }
}

TEST(TextFile, WritesAnsiWithCrLfAndUtf8OnlyWhenNeeded) {
    TempDir dir;
    const QString path = dir.File("out.ini");
    SaveLinesToFile({"[a]", QString::fromUtf8("k=ä€"), ""}, path);
    EXPECT_EQ(ReadBytes(path), QByteArray("[a]\r\nk=\xE4\x80\r\n\r\n"));
    SaveLinesToFile({QString::fromUtf8("k=Ωmega")}, path);
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBFk=\xCE\xA9mega\r\n"));
    EXPECT_EQ(LoadLinesFromFile(path), QStringList{QString::fromUtf8("k=Ωmega")});
    SaveLinesToFile({}, path);
    EXPECT_EQ(ReadBytes(path), QByteArray());
}

TEST(TextFile, KeepsAZeroWidthNoBreakSpaceBehindTheMark) {
    const QString text = QChar(0xFEFF) + QStringLiteral("x");
    EXPECT_EQ(DecodeFileText("\xEF\xBB\xBF\xEF\xBB\xBFx", "in.ini"), text);
    EXPECT_EQ(DecodeFileText(QByteArray("\xFF\xFE\xFF\xFEx\0", 6), "in.ini"), text);
    TempDir dir;
    const QString path = dir.File("out.ini");
    SaveLinesToFile({text}, path);
    EXPECT_EQ(LoadLinesFromFile(path), QStringList{text});
}

TEST(TextFile, AnsiTextThatBeginsLikeAMarkIsWrittenAsUtf8) {
    TempDir dir;
    const QString path = dir.File("out.ini");
    for (const char* start : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"}) {
        const QStringList lines = {AnsiToUnicode(start) + "[a]", "k=1"};
        const QByteArray bytes = EncodeLinesForFile(lines);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.toHex().constData();
        EXPECT_EQ(SplitLines(DecodeFileText(bytes, "out.ini")), lines);
        SaveLinesToFile(lines, path);
        EXPECT_EQ(LoadLinesFromFile(path), lines);
    }
    // The same bytes later in the text are plain ANSI.
    EXPECT_EQ(EncodeLinesForFile({AnsiToUnicode("a\xFF\xFE")}), QByteArray("a\xFF\xFE\r\n"));
}

TEST(TextFile, AnsiFileWithEveryByteButNulRoundTripsByteForByte) {
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    bytes.append("\r\n");
    TempDir dir;
    const QString in = dir.Write("in.ini", bytes);
    SaveLinesToFile(LoadLinesFromFile(in), dir.File("out.ini"));
    EXPECT_EQ(ReadBytes(dir.File("out.ini")), bytes);
}

TEST(TextFile, SavingKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    const QString path = dir.Write("out.ini", "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    SaveLinesToFile({"new"}, path);
    EXPECT_EQ(ReadBytes(path), QByteArray("new\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ini"});
}

TEST(TextFile, FailedSaveRaisesAndKeepsTheOldFile) {
    TempDir dir;
    try {
        SaveLinesToFile({"x"}, dir.File("no/such/folder.ini"));
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + dir.File("no/such/folder.ini") +
                                   "\". No such file or directory");
    }
    try {
        SaveLinesToFile({"x"}, dir.Path());
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + dir.Path() + "\". Is a directory");
    }
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A write that fails midway: the file-size limit stops it after a few bytes,
// which works even for root.
TEST(TextFile, WriteFailingMidwayKeepsTheOldFile) {
    TempDir dir;
    const QString path = dir.Write("out.ini", "old content");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        SaveLinesToFile({"a line longer than four bytes"}, path);
    } catch (const EFCreateError& e) {
        raised = true;
        EXPECT_EQ(e.Message(), "Cannot create file \"" + path + "\". File too large");
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(raised);
    EXPECT_EQ(ReadBytes(path), QByteArray("old content"));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ini"});
}

TEST(TextFile, SavingThroughALinkReplacesItsTarget) {
    TempDir dir;
    const QString target = dir.Write("target.ini", "old");
    ASSERT_TRUE(QFile::link(target, dir.File("link.ini")));
    SaveLinesToFile({"new"}, dir.File("link.ini"));
    EXPECT_TRUE(QFileInfo(dir.File("link.ini")).isSymLink());
    EXPECT_EQ(ReadBytes(target), QByteArray("new\r\n"));
}

} // namespace
