#include "platform/rtl/TextFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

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
        {"ANSI bytes without a character of their own",
         "\x81\x8D\x8F\x90\x9D",
         {QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D")}},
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

// The bytes of the lines as one text: CR LF after each, ANSI when it holds
// them and does not begin like a mark, else UTF-8 with a mark.
QByteArray WholeTextEncoding(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + "\r\n";
    bool lossless = false;
    const QByteArray ansi = UnicodeToAnsi(text, &lossless);
    if (lossless && !ansi.startsWith("\xFF\xFE") && !ansi.startsWith("\xFE\xFF") &&
        !ansi.startsWith("\xEF\xBB\xBF"))
        return ansi;
    return "\xEF\xBB\xBF" + text.toUtf8();
}

TEST(TextFile, EncodesPieceByPieceAsTheWholeTextWouldBe) {
    const QChar high(0xD801);
    const QChar low(0xDC37);
    const qsizetype chunk = qsizetype(1) << 20;
    QString longLine(chunk + 5, QLatin1Char('x'));
    QString pairAcrossPieces = QString(chunk - 1, QLatin1Char('y')) + high + low + "z";
    const std::vector<QStringList> cases = {
        {},
        {""},
        {"a", "", "b"},
        {QString("k=") + high, QString(low) + "=v"},
        {QString(high) + low, QString(low), QString(high)},
        {longLine, QString::fromUtf8("ä")},
        {longLine, QString::fromUtf8("Ω")},
        {pairAcrossPieces},
        {AnsiToUnicode("\xEF\xBB"), AnsiToUnicode("\xBF")},
        {AnsiToUnicode("\xEF\xBB\xBF") + longLine},
    };
    TempDir dir;
    const QString path = dir.File("out.ini");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QByteArray expected = WholeTextEncoding(cases[i]);
        EXPECT_TRUE(EncodeLinesForFile(cases[i]) == expected) << "case " << i;
        SaveLinesToFile(cases[i], path);
        EXPECT_TRUE(ReadBytes(path) == expected) << "case " << i;
    }
}

// Lines handed out one by one: many pieces are written before a character
// that only UTF-8 holds turns up, and the file starts again in UTF-8.
TEST(TextFile, SavesHandedOutLinesAndStartsAgainInUtf8WhenNeeded) {
    QStringList lines;
    for (int i = 0; i < 200000; ++i)
        lines.append(QStringLiteral("key%1=value %1").arg(i));
    TempDir dir;
    const QString path = dir.File("out.ini");
    int calls = 0;
    const auto writeLines = [&](TLineSink& sink) {
        ++calls;
        for (const QString& line : lines)
            sink.AppendLine(line);
    };
    SaveLinesToFileFrom(writeLines, path);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ReadBytes(path) == WholeTextEncoding(lines));
    EXPECT_TRUE(EncodeLinesForFileFrom(writeLines) == WholeTextEncoding(lines));

    lines.append(QString::fromUtf8("last=Ωmega"));
    calls = 0;
    SaveLinesToFileFrom(writeLines, path);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ReadBytes(path) == WholeTextEncoding(lines));
    EXPECT_EQ(LoadLinesFromFile(path), lines);
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ini"});
}

TEST(TextFile, AFailingLineWriterLeavesNoTemporaryFile) {
    TempDir dir;
    const QString path = dir.Write("out.ini", "old");
    EXPECT_THROW(SaveLinesToFileFrom(
                     [](TLineSink& sink) {
                         sink.AppendLine(u"a");
                         throw std::runtime_error("stop");
                     },
                     path),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ini"});
}

TEST(TextLines, HoldTheLinesOfTheTextAsSplitLinesGivesThem) {
    const std::vector<QString> texts = {"",       "a",    "a\n",     "a\r\nb",      "\n\r\n\r",
                                        "a\n\rb", "\r\r", "x\ry\nz", "\r\n\r\nq\r", "no break"};
    for (const QString& text : texts) {
        const TTextLines lines(text);
        EXPECT_EQ(lines.ToStringList(), SplitLines(text)) << text.toStdString();
        EXPECT_EQ(lines.Joined(QLatin1Char('|')), SplitLines(text).join(QLatin1Char('|')));
        EXPECT_EQ(lines.IsEmpty(), text.isEmpty());
        QStringList walked;
        for (QStringView line : lines)
            walked.append(line.toString());
        EXPECT_EQ(walked, SplitLines(text));
    }
}

TEST(TextLines, AreEqualWhenTheirLinesAre) {
    EXPECT_TRUE(TTextLines("a\r\nb") == TTextLines("a\nb"));
    EXPECT_TRUE(TTextLines("a\n") == TTextLines("a"));
    EXPECT_TRUE(TTextLines() == TTextLines(""));
    EXPECT_FALSE(TTextLines("a\n\n") == TTextLines("a\n"));
    EXPECT_FALSE(TTextLines("a\nb") == TTextLines("a\nc"));
    EXPECT_FALSE(TTextLines("\n") == TTextLines(""));
    const TTextLines text("x\ny");
    const TTextLines copy = text;
    EXPECT_TRUE(copy == text);
}

// A pipe tells no size: all that comes through it is read, with or without a mark.
TEST(TextLines, LoadReadsAFileLongerThanItsSizeSaid) {
    TempDir dir;
    const QString path = dir.File("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    for (const QByteArray& bytes :
         {QByteArray("[a]\r\nk=\xE4\n") + QByteArray(200000, 'x'),
          QByteArray("\xEF\xBB\xBF[a]\nk=\xC3\xA4\n") + QByteArray(100000, 'y')}) {
        std::thread writer([&] {
            QFile pipe(path);
            ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
            pipe.write(bytes);
        });
        const TTextLines lines = LoadTextLinesFromFile(path);
        writer.join();
        EXPECT_TRUE(lines.Text() == DecodeFileText(bytes, path));
        EXPECT_EQ(lines.ToStringList().size(), 3);
    }
}

TEST(TextLines, LoadKeepsTheDecodedText) {
    TempDir dir;
    const QString path = dir.Write("in.ini", "\xEF\xBB\xBF[a]\r\nk=\xC3\xA4\n");
    const TTextLines lines = LoadTextLinesFromFile(path);
    EXPECT_EQ(lines.Text(), QString::fromUtf8("[a]\r\nk=ä\n"));
    EXPECT_EQ(lines.ToStringList(), LoadLinesFromFile(path));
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
