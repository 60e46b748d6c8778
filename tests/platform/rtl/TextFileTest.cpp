/*
 * Reads files of several encodings into lines and writes lines back, checking which encoding is
 * recognised, where lines end, which errors are raised and what a failed save leaves behind. Bytes
 * go through a file in a temporary folder and also through the functions that work in memory, and
 * both ways must agree. The encoding found on reading is handed back on saving, where it decides
 * between Windows-1252 and UTF-8. Two plain models, ModelLines and WholeTextEncoding, supply the
 * expected results for long or awkward texts. Some tests change signal handlers, a resource limit
 * or the current folder, so they must not run side by side in one process.
 */
#include "platform/rtl/TextFile.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace {

// The text with its breaks shown, for traces.
std::string Escaped(const QString& text) {
    // A raw CR in a trace would send the terminal back to the start of the line and hide what came
    // before it.
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    shown.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return shown.toStdString();
}

struct ReadCase {
    const char* name;
    // A plain literal ends at its first NUL when it becomes a QByteArray, so cases with zero bytes
    // pass their length as well.
    QByteArray bytes;
    QStringList lines;
};

TEST(TextFile, ReadsMarksAndLineBreaks) {
    const QString umlaut = QString::fromUtf8("ä");
    // A break ends a line instead of separating two: "a\n" is one line, and "\n\r\n\r" is three
    // empty ones, ended by LF, CR LF and CR. Bytes without a mark that are not valid UTF-8 are
    // read as Windows-1252, where 0x80 is the euro sign. The five bytes which that code page
    // leaves open become the control characters of the same number.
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
        {QByteArray("a\nb\0c", 5),
         "contains NUL characters (line 2) and may be UTF-16 without a byte-order mark."},
        {QByteArray("[\0a\0]\0\n\0", 8),
         "contains NUL characters (line 1) and may be UTF-16 without a byte-order mark."},
        {QByteArray("\xEF\xBB\xBF"
                    "a\n\0",
                    6),
         "contains a NUL character (line 2)."},
        {QByteArray("\xFF\xFE"
                    "a\0\0\0",
                    6),
         "contains a NUL character (line 1)."},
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
            // Reached when nothing was raised; unlike FAIL, it lets the remaining cases run.
            ADD_FAILURE() << c.message;
        } catch (const EEncodingError& e) {
            EXPECT_EQ(e.Message(), "File \"" + path + "\" " + c.message);
        }
    }
}

TEST(TextFile, OpenErrorsNameTheFullPathAndSystemText) {
    TempDir dir;
    // The relative name below is resolved against this folder, and the message must show the full
    // path all the same.
    QDir::setCurrent(dir.Path());
    try {
        LoadLinesFromFile("missing.ini");
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.File("missing.ini") +
                                   "\". No such file or directory");
    }
    try {
        // Linux lets a folder be opened for reading and refuses only the read itself, yet the
        // caller must see an open error here too.
        LoadLinesFromFile(dir.Path());
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + dir.Path() + "\". Is a directory");
    }
}

// A file read and its lines saved again: how it was read and the bytes
// written. Whatever is written reads back as the same lines.
struct TRoundTrip {
    const char* name;
    QByteArray bytes;
    QStringList lines;
    // What the loader reports and what the save is then told, so it links both halves of the round
    // trip.
    TTextEncoding readAs;
    // Often not the bytes that were read: breaks become CR LF, a missing final one is added,
    // UTF-16 turns into UTF-8, and a mark is dropped unless the text itself begins with U+FEFF.
    QByteArray saved;
};

TEST(TextFile, ReadsAndSavesByTheRules) {
    const QString feff(QChar(0xFEFF));
    // Valid UTF-8 wins over Windows-1252, but one bad byte anywhere turns the whole file: with E4
    // in the second line, the C3 A4 of the first reads as "Ã¤" and no longer as "ä". Overlong
    // forms, sequences cut short and encoded surrogates count as bad bytes too. A text that begins
    // with U+FEFF is saved with EF BB BF twice, because reading takes the first three bytes away
    // as the mark.
    const std::vector<TRoundTrip> cases = {
        {"ASCII without mark", "[a]\nk=1\n", {"[a]", "k=1"}, teUtf8, "[a]\r\nk=1\r\n"},
        {"Latin in UTF-8 without mark",
         "[Gr\xC3\xB6\xC3\x9F"
         "e]\r\nk=\xC3\xA4\r\n",
         {QStringLiteral("[Größe]"), QStringLiteral("k=ä")},
         teUtf8,
         "[Gr\xC3\xB6\xC3\x9F"
         "e]\r\nk=\xC3\xA4\r\n"},
        {"CJK in UTF-8 without mark",
         "[\xE8\xAE\xBE\xE7\xBD\xAE]\nk=\xE5\x80\xA4",
         {QStringLiteral("[设置]"), QStringLiteral("k=値")},
         teUtf8,
         "[\xE8\xAE\xBE\xE7\xBD\xAE]\r\nk=\xE5\x80\xA4\r\n"},
        {"emoji in UTF-8 without mark",
         "k=\xF0\x9F\x98\x80\n",
         {QStringLiteral("k=😀")},
         teUtf8,
         "k=\xF0\x9F\x98\x80\r\n"},
        {"UTF-8 with mark, Latin letters only",
         "\xEF\xBB\xBF[\xC3\xA4]\nk=1",
         {QStringLiteral("[ä]"), "k=1"},
         teUtf8Mark,
         "[\xC3\xA4]\r\nk=1\r\n"},
        {"UTF-16 LE",
         QByteArray("\xFF\xFE[\0\xE4\0]\0\n\0", 10),
         {QStringLiteral("[ä]")},
         teUtf16LE,
         "[\xC3\xA4]\r\n"},
        {"UTF-16 BE with a surrogate pair",
         QByteArray("\xFE\xFF\0k\0=\xD8\x3D\xDE\x00\0\r", 12),
         {QStringLiteral("k=😀")},
         teUtf16BE,
         "k=\xF0\x9F\x98\x80\r\n"},
        {"Windows-1252 legacy bytes",
         "[Gr\xF6\xDF"
         "e]\r\nk=\x80\x81\x9F\r\n",
         {QStringLiteral("[Größe]"), QStringLiteral("k=€") + QChar(0x81) + QChar(0x178)},
         teAnsi,
         "[Gr\xF6\xDF"
         "e]\r\nk=\x80\x81\x9F\r\n"},
        {"UTF-8 and an invalid byte: Windows-1252",
         "a=\xC3\xA4\nb=\xE4\n",
         {QStringLiteral("a=Ã¤"), QStringLiteral("b=ä")},
         teAnsi,
         "a=\xC3\xA4\r\nb=\xE4\r\n"},
        {"overlong UTF-8: Windows-1252",
         "k=\xC0\xAF",
         {QStringLiteral("k=À¯")},
         teAnsi,
         "k=\xC0\xAF\r\n"},
        {"UTF-8 cut short at the end: Windows-1252",
         "k=\xE2\x82",
         {QStringLiteral("k=â‚")},
         teAnsi,
         "k=\xE2\x82\r\n"},
        {"a surrogate in UTF-8: Windows-1252",
         "k=\xED\xA0\x80",
         {QStringLiteral("k=í") + QChar(0xA0) + QStringLiteral("€")},
         teAnsi,
         "k=\xED\xA0\x80\r\n"},
        {"UTF-8 text beginning with U+FEFF keeps a mark",
         "\xEF\xBB\xBF\xEF\xBB\xBFx\n",
         {feff + "x"},
         teUtf8Mark,
         "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n"},
        {"UTF-16 text beginning with U+FEFF gets a mark",
         QByteArray("\xFF\xFE\xFF\xFEx\0", 6),
         {feff + "x"},
         teUtf16LE,
         "\xEF\xBB\xBF\xEF\xBB\xBFx\r\n"},
        {"U+FEFF later in the text needs no mark",
         "x\n\xEF\xBB\xBF",
         {"x", feff},
         teUtf8,
         "x\r\n\xEF\xBB\xBF\r\n"},
        {"empty", "", {}, teUtf8, ""},
    };
    TempDir dir;
    for (const TRoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = dir.Write("in.ini", c.bytes);
        const TTextLines read = LoadTextLinesFromFile(in);
        EXPECT_EQ(read.ToStringList(), c.lines);
        EXPECT_EQ(read.ReadAs(), c.readAs);
        // Preset to teUtf16BE, so an out parameter that is left unwritten shows up in the cases
        // expecting another encoding.
        TTextEncoding decodedAs = teUtf16BE;
        EXPECT_EQ(DecodeFileText(c.bytes, in, &decodedAs), read.Text());
        EXPECT_EQ(decodedAs, c.readAs);
        const QString out = dir.File("out.ini");
        SaveLinesToFile(read.ToStringList(), out, read.ReadAs());
        EXPECT_EQ(ReadBytes(out), c.saved);
        EXPECT_EQ(EncodeLinesForFile(c.lines, c.readAs), c.saved);
        // The rule behind the whole table: however the bytes changed, the saved file gives the
        // same lines again.
        EXPECT_EQ(LoadLinesFromFile(out), c.lines);
    }
}

// Lines saved as they were read: Windows-1252 only where it gives the same
// lines back, else UTF-8 with a mark.
TEST(TextFile, SavesAnsiOnlyWhereItReadsBackTheSame) {
    struct TSave {
        const char* name;
        QStringList lines;
        TTextEncoding readAs;
        QByteArray saved;
    };
    // Omega has no byte in Windows-1252, so that case needs UTF-8. "Ã¤" has the bytes C3 A4, which
    // alone would read back as "ä", so it goes out as UTF-8 too. Once another line adds a lone E4,
    // the file is no longer valid UTF-8, reads back as Windows-1252 and may stay in it.
    const std::vector<TSave> cases = {
        {"ANSI", {"[a]", QStringLiteral("k=ä€"), ""}, teAnsi, "[a]\r\nk=\xE4\x80\r\n\r\n"},
        {"UTF-8",
         {"[a]", QStringLiteral("k=ä€"), ""},
         teUtf8,
         "[a]\r\nk=\xC3\xA4\xE2\x82\xAC\r\n\r\n"},
        {"beyond Windows-1252",
         {QStringLiteral("k=Ωmega")},
         teAnsi,
         "\xEF\xBB\xBFk=\xCE\xA9mega\r\n"},
        {"ANSI bytes that are UTF-8",
         {QStringLiteral("a=Ã¤"), "b=1"},
         teAnsi,
         "\xEF\xBB\xBF"
         "a=\xC3\x83\xC2\xA4\r\nb=1\r\n"},
        {"ANSI bytes of which some are UTF-8",
         {QStringLiteral("a=Ã¤"), QStringLiteral("b=ä")},
         teAnsi,
         "a=\xC3\xA4\r\nb=\xE4\r\n"},
        {"plain ASCII", {"k=1"}, teAnsi, "k=1\r\n"},
        {"no lines", {}, teAnsi, ""},
    };
    TempDir dir;
    const QString path = dir.File("out.ini");
    for (const TSave& c : cases) {
        SCOPED_TRACE(c.name);
        SaveLinesToFile(c.lines, path, c.readAs);
        EXPECT_EQ(ReadBytes(path), c.saved);
        EXPECT_EQ(LoadLinesFromFile(path), c.lines);
    }
}

TEST(TextFile, KeepsAZeroWidthNoBreakSpaceBehindTheMark) {
    const QString text = QChar(0xFEFF) + QStringLiteral("x");
    // Just one mark is taken off; the second U+FEFF belongs to the text, in UTF-8 as in UTF-16.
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
    // As Windows-1252 these bytes are ordinary letters, FF FE being "ÿþ", but at the start of a
    // file a reader takes them for a mark. Written as they are, the lines would come back as
    // UTF-16 or lose their first letters.
    for (const char* start : {"\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF"}) {
        const QStringList lines = {AnsiToUnicode(start) + "[a]", "k=1"};
        const QByteArray bytes = EncodeLinesForFile(lines, teAnsi);
        EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << bytes.toHex().constData();
        EXPECT_EQ(SplitLines(DecodeFileText(bytes, "out.ini")), lines);
        SaveLinesToFile(lines, path, teAnsi);
        EXPECT_EQ(LoadLinesFromFile(path), lines);
    }
    // The same bytes later in the text are plain ANSI.
    EXPECT_EQ(EncodeLinesForFile({AnsiToUnicode("a\xFF\xFE")}, teAnsi),
              QByteArray("a\xFF\xFE\r\n"));
}

// The bytes of the lines as one text, CR LF after each. Read as ANSI: ANSI
// when it holds them, does not begin like a mark and is not valid UTF-8 with
// more than ASCII in it, else UTF-8 with a mark. Otherwise UTF-8, with a mark
// only before U+FEFF. Lines are handed on as UTF-8, which holds no lone
// surrogate: each becomes "?", as QString::toUtf8 makes it.
QByteArray WholeTextEncoding(const QStringList& lines, TTextEncoding readAs) {
    QString text;
    for (const QString& line : lines)
        text += Utf8ToString(QUtf8StringView(line.toUtf8())) + "\r\n";
    if (readAs != teAnsi)
        return (text.startsWith(QChar(0xFEFF)) ? "\xEF\xBB\xBF" : "") + text.toUtf8();
    bool lossless = false;
    const QByteArray ansi = UnicodeToAnsi(text, &lossless);
    // The text ends in CR LF unless it is empty, so a sequence cut short at the end of a line runs
    // into the CR and counts as an error instead of waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString asUtf8 = utf8.decode(ansi);
    // A sequence of several bytes always decodes to fewer UTF-16 units than it has bytes, C3 A4 to
    // one and F0 9F 98 80 to two. Valid input of unchanged size is therefore pure ASCII, which may
    // stay as it is.
    const bool readsAsUtf8 = !utf8.hasError() && asUtf8.size() != ansi.size();
    if (lossless && !readsAsUtf8 && !ansi.startsWith("\xFF\xFE") && !ansi.startsWith("\xFE\xFF") &&
        !ansi.startsWith("\xEF\xBB\xBF"))
        return ansi;
    return "\xEF\xBB\xBF" + text.toUtf8();
}

TEST(TextFile, EncodesPieceByPieceAsTheWholeTextWouldBe) {
    const QChar high(0xD801);
    const QChar low(0xDC37);
    // The long cases are measured against this length. With chunk - 1 letters in front, the first
    // byte of a sequence falls at index 1048575, the last one of the first 1 << 20 bytes, and the
    // rest lies beyond. With chunk - 2 letters, the four bytes F0 9F 98 80 are cut in the middle.
    const qsizetype chunk = qsizetype(1) << 20;
    QString longLine(chunk + 5, QLatin1Char('x'));
    QString pairAcrossPieces = QString(chunk - 1, QLatin1Char('y')) + high + low + "z";
    // Surrogate halves that stand in two different lines must not be joined into one character.
    // Likewise EF BB in one line and BF in the next are no mark, since a break lies between them,
    // and such lines stay Windows-1252.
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
        // UTF-8 sequences in ANSI bytes, across the pieces of a long line.
        {QString(chunk - 1, QLatin1Char('y')) + AnsiToUnicode("\xC3\xA4")},
        {QString(chunk - 1, QLatin1Char('y')) + AnsiToUnicode("\xC3\xA4\xFF")},
        {QString(chunk - 2, QLatin1Char('y')) + AnsiToUnicode("\xF0\x9F\x98\x80")},
        {QString(QChar(0xFEFF)) + longLine, "b"},
    };
    TempDir dir;
    const QString path = dir.File("out.ini");
    for (const TTextEncoding readAs : {teAnsi, teUtf8}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const QByteArray expected = WholeTextEncoding(cases[i], readAs);
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes on a mismatch.
            EXPECT_TRUE(EncodeLinesForFile(cases[i], readAs) == expected)
                << "case " << i << " read as " << readAs;
            SaveLinesToFile(cases[i], path, readAs);
            EXPECT_TRUE(ReadBytes(path) == expected) << "case " << i << " read as " << readAs;
        }
    }
}

// Lines handed out one by one: many pieces are written before a character
// that only UTF-8 holds turns up, and the file starts again in UTF-8.
TEST(TextFile, SavesHandedOutLinesAndStartsAgainInUtf8WhenNeeded) {
    QStringList lines;
    // Gives 4577780 bytes with the breaks, so a good deal has been written by the time the last
    // line arrives.
    for (int i = 0; i < 200000; ++i)
        lines.append(QStringLiteral("key%1=value %1").arg(i));
    TempDir dir;
    const QString path = dir.File("out.ini");
    int calls = 0;
    // May be called more than once for one save, so it has to hand out the same lines from the
    // start each time. The bytes behind a view live only for the call of AppendLine, so the sink
    // can't keep the view.
    const auto writeLines = [&](TLineSink& sink) {
        ++calls;
        for (const QString& line : lines)
            sink.AppendLine(QUtf8StringView(line.toUtf8()));
    };
    SaveLinesToFileFrom(writeLines, path, teAnsi);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ReadBytes(path) == WholeTextEncoding(lines, teAnsi));
    EXPECT_TRUE(EncodeLinesForFileFrom(writeLines, teAnsi) == WholeTextEncoding(lines, teAnsi));

    lines.append(QString::fromUtf8("last=Ωmega"));
    // The encoding into memory above called writeLines as well, so the count starts afresh.
    calls = 0;
    SaveLinesToFileFrom(writeLines, path, teAnsi);
    // The first pass ends at the omega, which Windows-1252 can't hold; the second writes
    // everything again as UTF-8 behind a mark.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ReadBytes(path) == WholeTextEncoding(lines, teAnsi));
    EXPECT_EQ(LoadLinesFromFile(path), lines);
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ini"});
}

TEST(TextFile, AFailingLineWriterLeavesNoTemporaryFile) {
    TempDir dir;
    const QString path = dir.Write("out.ini", "old");
    // The writer fails after one line was already accepted. Its exception must reach the caller
    // with its own type, and the old content must stay in place.
    EXPECT_THROW(SaveLinesToFileFrom(
                     [](TLineSink& sink) {
                         sink.AppendLine(QUtf8StringView("a"));
                         throw std::runtime_error("stop");
                     },
                     path),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.ini"});
}

// The lines of text as the rules split them, one character after the other.
QStringList ModelLines(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            line += text[i];
            continue;
        }
        // Steps over the LF of a CR LF, which makes the two one break. LF followed by CR is not
        // joined, so "a\n\rb" has an empty line in the middle.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        lines.append(std::exchange(line, QString()));
    }
    // Text behind the last break is a line only if there is some: "a\n" gives one line, "\r\r" two
    // empty ones and an empty text none.
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

TEST(TextLines, HoldTheLinesOfTheText) {
    std::vector<QString> texts = {"",
                                  "a",
                                  "a\n",
                                  "a\r\nb",
                                  "\n\r\n\r",
                                  "a\n\rb",
                                  "\r\r",
                                  "x\ry\nz",
                                  "\r\n\r\nq\r",
                                  "no break",
                                  QString::fromUtf8("\xEF\xBB\xBFä\r\n€\n\U0001F600")};
    // Breaks before, on and behind the ends of blocks the searches take at once.
    for (const int at : {7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129}) {
        texts.push_back(QString(at, QLatin1Char('x')) + "\r\n" + QString(at, QLatin1Char('y')) +
                        "\r" + QString(2 * at, QLatin1Char('z')) + "\n\n");
        // Puts the CR at index at - 1 and its LF at index at, so for 16 the pair lies across the
        // end of a block of 16. The first LF joins the CR and the others each end an empty line.
        // The next text does the same with a letter that isn't ASCII, which takes two bytes in
        // UTF-8.
        texts.push_back(QString(at - 1, QLatin1Char('x')) + "\r" + QString(at, QLatin1Char('\n')));
        texts.push_back(QString(at - 1, QChar(0xE4)) + "\r" + QString(at, QLatin1Char('\n')));
    }
    for (const QString& text : texts) {
        SCOPED_TRACE(Escaped(text));
        // The encoding is merely carried along: no mark is added to the bytes or the text because
        // of it.
        const TTextLines lines(text, teUtf8Mark);
        EXPECT_EQ(lines.ReadAs(), teUtf8Mark);
        EXPECT_EQ(lines.ToStringList(), ModelLines(text));
        EXPECT_EQ(SplitLines(text), ModelLines(text));
        EXPECT_EQ(lines.Joined(QLatin1Char('|')), ModelLines(text).join(QLatin1Char('|')));
        EXPECT_EQ(lines.IsEmpty(), text.isEmpty());
        QStringList walked;
        for (const QString& line : lines)
            walked.append(line);
        EXPECT_EQ(walked, ModelLines(text));
        EXPECT_EQ(lines.Bytes(), text.toUtf8());
        EXPECT_EQ(lines.Text(), text);
    }
}

TEST(TextLines, AreEqualWhenTheirLinesAre) {
    struct TPair {
        QString a;
        QString b;
        bool equal;
    };
    // Neither the kind of break nor a final one matters, but an empty line does: "a\n\n" holds "a"
    // and an empty line, while "a\n" holds "a" alone.
    const std::vector<TPair> pairs = {
        {"a\r\nb", "a\nb", true},   {"a\n", "a", true},      {"", "", true},
        {"a\n\n", "a\n", false},    {"a\nb", "a\nc", false}, {"\n", "", false},
        {"a\rbc", "a\r\nbc", true}, {"ab", "a\nb", false},   {"a\nb\n", "a\nb\nc", false},
    };
    for (const TPair& p : pairs) {
        SCOPED_TRACE(Escaped(p.a) + " / " + Escaped(p.b));
        const TTextLines a(p.a);
        const TTextLines b(p.b);
        EXPECT_EQ(a == b, p.equal);
        EXPECT_EQ(b == a, p.equal);
        const TTextLines copy = a;
        EXPECT_TRUE(copy == a);
    }
    EXPECT_TRUE(TTextLines() == TTextLines(QString()));
}

// A pipe tells no size: all that comes through it is read, with or without a mark.
TEST(TextLines, LoadReadsAFileLongerThanItsSizeSaid) {
    TempDir dir;
    const QString path = dir.File("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    struct TCase {
        QByteArray bytes;
        bool ascii;
    };
    const std::vector<TCase> cases = {
        {QByteArray("[a]\r\nk=\xE4\n") + QByteArray(200000, 'x'), false},
        {QByteArray("\xEF\xBB\xBF[a]\nk=\xC3\xA4\n") + QByteArray(100000, 'y'), false},
        {QByteArray("[a]\r\nk=1\n") + QByteArray(200000, 'z'), true},
        {QByteArray("\xEF\xBB\xBF[a]\nk=1\n") + QByteArray(100000, 'w'), true},
    };
    for (const TCase& c : cases) {
        {
            // Needs a thread of its own: opening a named pipe waits for the other end, and so does
            // a write once the pipe's buffer is full. The pipe closes when the lambda ends, which
            // is how the reader learns that the text is over.
            std::thread writer([&] {
                QFile pipe(path);
                ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
                pipe.write(c.bytes);
            });
            const TTextLines lines = LoadTextLinesFromFile(path);
            writer.join();
            TTextEncoding readAs = teUtf16BE;
            EXPECT_TRUE(lines.Text() == DecodeFileText(c.bytes, path, &readAs));
            EXPECT_EQ(lines.ReadAs(), readAs);
            EXPECT_EQ(lines.ToStringList().size(), 3);
        }
    }
}

// A stream is read up to its first NUL character, which ends the reading with
// the NUL error at once: a source without end is not read on. In UTF-16 only
// a whole code unit of zero is a NUL.
TEST(TextLines, AStreamEndsAtItsFirstNul) {
    struct TCase {
        const char* name;
        QByteArray start;
        int line;
    };
    // Copies the code units in the machine's own byte order, which fits the FF FE mark on a
    // little-endian machine. The closing zero isn't counted, so the case below appends its NUL by
    // hand.
    const auto utf16 = [](const char16_t* text) {
        return QByteArray(reinterpret_cast<const char*>(text),
                          qsizetype(2 * std::char_traits<char16_t>::length(text)));
    };
    const std::vector<TCase> cases = {
        {"no mark", QByteArray("[a]\nk=1\n\0", 9), 3},
        {"UTF-8 mark", QByteArray("\xEF\xBB\xBF[a]\n\0x", 9), 2},
        {"UTF-16 mark", "\xFF\xFE" + utf16(u"[a]\nk=\u0100\n") + QByteArray(2, '\0'), 3},
    };
    // Writing to a pipe whose reader is gone would otherwise end the process. Ignored, the signal
    // leaves write returning -1, which stops the loop in the writer.
    const auto previousHandler = std::signal(SIGPIPE, SIG_IGN);
    TempDir dir;
    const QString path = dir.File("pipe.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    for (const TCase& c : cases) {
        std::thread writer([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            ASSERT_GE(fd, 0);
            const QByteArray filler(1 << 16, 'x');
            bool open = ::write(fd, c.start.constData(), std::size_t(c.start.size())) > 0;
            // Until the reader is gone.
            while (open)
                open = ::write(fd, filler.constData(), std::size_t(filler.size())) > 0;
            ::close(fd);
        });
        try {
            LoadTextLinesFromFile(path);
            ADD_FAILURE() << c.name << ": nothing raised";
        } catch (const EEncodingError& e) {
            const QString message =
                c.start.startsWith("\xEF\xBB\xBF") || c.start.startsWith("\xFF\xFE")
                    ? QStringLiteral("File \"%1\" contains a NUL character (line %2).")
                    : QStringLiteral("File \"%1\" contains NUL characters (line %2) and may be "
                                     "UTF-16 without a byte-order mark.");
            EXPECT_EQ(e.Message(), message.arg(path).arg(c.line)) << c.name;
        }
        // Returns because the loader closes its end when it raises, which makes the next write
        // fail. A loader that kept the pipe open or read on would hang the test here.
        writer.join();
    }
    std::signal(SIGPIPE, previousHandler);
    EXPECT_THROW(LoadTextLinesFromFile("/dev/zero"), EEncodingError);
}

TEST(TextLines, AFileOverTheSizeLimitIsRefusedBeforeItIsRead) {
    TempDir dir;
    const QString path = dir.File("huge.ini");
    QFile huge(path);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(MaxTextFileSize + 1)); // sparse: takes no room
    huge.close();
    {
        // The sparse file reads as nothing but zeros, so a loader that looked at the content first
        // would complain of a NUL instead of the size.
        try {
            LoadTextLinesFromFile(path);
            ADD_FAILURE() << "nothing raised";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(),
                      "File \"" + path + "\" is too large to be read (the limit is 2048 MiB).");
        }
    }
}

// A file is decoded in the memory it was read into: every kind of UTF-8
// sequence at every offset, runs of ASCII between them, and a last byte that
// turns the whole file into Windows-1252.
TEST(TextLines, LoadDecodesLongFilesInPlace) {
    const char* const sequences[] = {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "x"};
    QByteArray bytes;
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
        // The run of "a" shifts the offset of what follows, and the two indexes go through all 16
        // pairs of sequences. As 19 and 16 share no factor, each pair has met each run length
        // after 304 rounds.
        bytes += QByteArray(i % 19, 'a');
        bytes += sequences[i % 4];
        bytes += sequences[(i / 4) % 4];
        if (i % 7 == 0)
            bytes += "\r\n";
    }
    TempDir dir;
    const TTextLines utf8 = LoadTextLinesFromFile(dir.Write("utf8.ini", bytes));
    EXPECT_EQ(utf8.ReadAs(), teUtf8);
    EXPECT_TRUE(utf8.Text() == QString::fromUtf8(bytes));
    // FF never occurs in UTF-8. Standing last, it overturns the decision after more than 3 MiB
    // have passed as valid, and the text must still come out as if read as Windows-1252 from the
    // start.
    const TTextLines ansi = LoadTextLinesFromFile(dir.Write("ansi.ini", bytes + "\xFF"));
    EXPECT_EQ(ansi.ReadAs(), teAnsi);
    EXPECT_TRUE(ansi.Text() == AnsiToUnicode(bytes + "\xFF"));
}

// What a load gives: the lines, or the class and message of what it raised.
struct TLoad {
    // Empty exactly when error holds a text.
    std::optional<TTextLines> lines;
    QString error;
};

template <typename TLoadLines>
TLoad Loaded(TLoadLines load) {
    // Only Exception and what derives from it is turned into text; anything else thrown passes
    // through and fails the test.
    try {
        return {load(), QString()};
    } catch (const Exception& e) {
        return {std::nullopt, e.ClassName() + ": " + e.Message()};
    }
}

// A text is kept as its bytes exactly when they are UTF-8 without NUL
// behind a UTF-8 mark or none; anything else is decoded into UTF-8. The
// lines, how they were read and the errors are the same from a file and from
// bytes alike.
TEST(TextLines, AreKeptAsReadWhenTheyAreUtf8) {
    struct TCase {
        const char* name;
        QByteArray bytes;
        // Whether the kept bytes equal those of the file behind its mark. It isn't looked at for a
        // refused case, since the loop has moved on by then.
        bool asRead;
        bool refused;
    };
    // Beyond the first piece the bytes are read and checked in.
    QByteArray longAscii;
    // Runs until at least 2621440 bytes are there, with CR LF on every third line and LF on the
    // others.
    for (int i = 0; longAscii.size() < 5 * (1 << 19); ++i)
        longAscii += "key" + QByteArray::number(i) + (i % 3 == 0 ? "=value\r\n" : "=v\n");
    const QByteArray mark("\xEF\xBB\xBF");
    const std::vector<TCase> cases = {
        {"ASCII LF", "[a]\nk=1\n", true, false},
        {"ASCII CR LF", "[a]\r\nk=1\r\n", true, false},
        {"ASCII CR", "[a]\rk=1\r", true, false},
        {"mixed breaks", "a\rb\nc\r\nd\n\re", true, false},
        {"no final break", "[a]\nk=1", true, false},
        {"empty", "", true, false},
        {"only breaks", "\r\n\n\r\r", true, false},
        {"ASCII behind a UTF-8 mark", mark + "[a]\r\nk=1\r\n", true, false},
        {"only a UTF-8 mark", mark, true, false},
        {"a 0x7F byte", "k=\x7F\n", true, false},
        {"0x7F bytes in a longer line", "k=" + QByteArray(40, '\x7F') + "\n", true, false},
        {"non-ASCII UTF-8", "k=\xC3\xA4\n", true, false},
        {"non-ASCII behind a UTF-8 mark", mark + "k=\xC3\xA4\n", true, false},
        {"Windows-1252", "k=\xE4\x80\n", false, false},
        {"UTF-16 LE", QByteArray("\xFF\xFE[\0a\0]\0\n\0", 10), false, false},
        {"UTF-16 BE", QByteArray("\xFE\xFF\0[\0a\0]\0\r", 10), false, false},
        {"UTF-16 LE of ASCII with a NUL",
         QByteArray("\xFF\xFE"
                    "a\0\0\0",
                    6),
         false, true},
        {"a NUL inside ASCII", QByteArray("a\nb\0c", 5), false, true},
        {"a NUL amid a longer line",
         QByteArray(20, 'a') + QByteArray(1, '\0') + QByteArray(20, 'b'), false, true},
        {"0x7F bytes and non-ASCII amid longer lines",
         "k=" + QByteArray(40, '\x7F') + "\n" + QByteArray(20, 'a') + "\xC3\xA4" +
             QByteArray(20, 'b'),
         true, false},
        {"a NUL behind a UTF-8 mark", mark + QByteArray("a\n\0", 3), false, true},
        {"invalid UTF-8 behind its mark", mark + "ok\n\xC3(", false, true},
        {"long ASCII", longAscii, true, false},
        {"long ASCII behind a UTF-8 mark", mark + longAscii, true, false},
        {"long ASCII, then UTF-8", longAscii + "k=\xC3\xA4\n", true, false},
        {"long ASCII, then Windows-1252", longAscii + "k=\xE4", false, false},
        {"long ASCII, then a NUL", longAscii + QByteArray("x\0", 2), false, true},
        {"UTF-8, then long ASCII", "k=\xC3\xA4\n" + longAscii, true, false},
        {"Windows-1252 behind a UTF-8 mark", mark + longAscii + "\xE4", false, true},
    };
    TempDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.Write("in.ini", c.bytes);
        const TLoad fromFile = Loaded([&] { return LoadTextLinesFromFile(path); });
        const TLoad fromBytes = Loaded([&] { return TextLinesFromBytes(c.bytes, path); });
        EXPECT_EQ(fromFile.error.isEmpty(), !c.refused) << fromFile.error.toStdString();
        EXPECT_EQ(fromBytes.error, fromFile.error);
        // Has to be an ASSERT: the lines from the bytes are dereferenced below after a check of
        // those from the file alone.
        ASSERT_EQ(fromBytes.lines.has_value(), fromFile.lines.has_value());
        if (!fromFile.lines)
            continue;
        EXPECT_EQ(fromBytes.lines->ReadAs(), fromFile.lines->ReadAs());
        EXPECT_TRUE(fromBytes.lines->Bytes() == fromFile.lines->Bytes());
        // A UTF-8 mark is three bytes and never part of the kept bytes, so it is left out of the
        // comparison.
        const qsizetype marked = c.bytes.startsWith(mark) ? 3 : 0;
        EXPECT_EQ(fromFile.lines->Bytes() == c.bytes.sliced(marked), c.asRead);
        // The text is what Qt's own decoders make of the bytes.
        QString expected;
        if (c.bytes.startsWith("\xFF\xFE"))
            expected = QStringDecoder(QStringDecoder::Utf16LE).decode(c.bytes.sliced(2));
        else if (c.bytes.startsWith("\xFE\xFF"))
            expected = QStringDecoder(QStringDecoder::Utf16BE).decode(c.bytes.sliced(2));
        else if (fromFile.lines->ReadAs() == teAnsi)
            expected = AnsiToUnicode(c.bytes);
        else
            expected = QString::fromUtf8(c.bytes.sliced(marked));
        EXPECT_TRUE(fromFile.lines->Text() == expected);
    }
}

TEST(TextLines, LoadKeepsTheDecodedText) {
    TempDir dir;
    const QString path = dir.Write("in.ini", "\xEF\xBB\xBF[a]\r\nk=\xC3\xA4\n");
    const TTextLines lines = LoadTextLinesFromFile(path);
    // The text keeps the breaks as they were in the file, CR LF and LF mixed, and has lost only
    // the mark.
    EXPECT_EQ(lines.Text(), QString::fromUtf8("[a]\r\nk=ä\n"));
    EXPECT_EQ(lines.ToStringList(), LoadLinesFromFile(path));
}

TEST(TextFile, AnsiFileWithEveryByteButNulRoundTripsByteForByte) {
    QByteArray bytes;
    // 253 bytes are left. CR and LF are out because saving would change them, and NUL because
    // loading refuses it. The first byte is 0x01, so nothing looks like a mark, and 0x80 behind
    // 0x7F is not valid UTF-8, which makes the file Windows-1252.
    for (int b = 1; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    // Saving puts CR LF behind the last line, so the input needs it too if the bytes are to match.
    bytes.append("\r\n");
    TempDir dir;
    const QString in = dir.Write("in.ini", bytes);
    const TTextLines lines = LoadTextLinesFromFile(in);
    EXPECT_EQ(lines.ReadAs(), teAnsi);
    SaveLinesToFile(lines.ToStringList(), dir.File("out.ini"), lines.ReadAs());
    EXPECT_EQ(ReadBytes(dir.File("out.ini")), bytes);
}

TEST(TextFile, SavingKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    const QString path = dir.Write("out.ini", "old");
    // A save that puts a new file in the place of the old one must carry these permissions over,
    // or the new file gets the default ones.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    SaveLinesToFile({"new"}, path);
    EXPECT_EQ(ReadBytes(path), QByteArray("new\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask leaves out the bits for the kind of file and keeps the permissions with the
    // set-user, set-group and sticky bits.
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
    // Neither failure may leave anything in the folder, not even a hidden file.
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A write that fails midway: the file-size limit stops it after a few bytes,
// which works even for root.
TEST(TextFile, WriteFailingMidwayKeepsTheOldFile) {
    TempDir dir;
    const QString path = dir.Write("out.ini", "old content");
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Passing the limit sends SIGXFSZ, which ends the process by default. Ignored, it leaves the
    // write failing with "File too large", the text expected below.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard one stays, so that the old value can be set again
    // without special rights.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool raised = false;
    try {
        SaveLinesToFile({"a line longer than four bytes"}, path);
    } catch (const EWriteError& e) {
        // Noted here and checked later, so that the limit and the signal handler are put back
        // before the test reports a missing error.
        raised = true;
        EXPECT_EQ(e.Message(), "Cannot write file \"" + path + "\". File too large");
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
    // Renaming a new file onto the link's own path would replace the link by a plain file and
    // leave the target old, so the save has to follow the link first.
    SaveLinesToFile({"new"}, dir.File("link.ini"));
    EXPECT_TRUE(QFileInfo(dir.File("link.ini")).isSymLink());
    EXPECT_EQ(ReadBytes(target), QByteArray("new\r\n"));
}

// Lines handed over as pieces, a comment block's lines joined by CR LF in one.
struct BreakCase {
    const char* name;
    // A piece may hold several lines and gets one break at its end; an empty piece is an empty
    // line.
    QStringList pieces;
    TLineBreak lineBreak;
    QByteArray bytes;
};

TEST(TextFile, WritesTheChosenBreakAfterEveryLineOfEveryPiece) {
    // With LF chosen, the CR LF inside a piece changes too: "; one\r\n; two" is written as ";
    // one\n; two\n". A line of blanks between two breaks keeps its blanks.
    const std::vector<BreakCase> cases = {
        {"crlf",
         {"[s]", "; one\r\n; two", "a=1", ""},
         TLineBreak::CrLf,
         "[s]\r\n; one\r\n; two\r\na=1\r\n\r\n"},
        {"lf", {"[s]", "; one\r\n; two", "a=1", ""}, TLineBreak::Lf, "[s]\n; one\n; two\na=1\n\n"},
        {"lf with blanks only", {"; one\r\n  \r\n; two"}, TLineBreak::Lf, "; one\n  \n; two\n"},
        {"lf in UTF-8", {QString::fromUtf8("Ω\r\nx"), ""}, TLineBreak::Lf, "\xCE\xA9\nx\n\n"},
        {"nothing", {}, TLineBreak::Lf, ""},
    };
    TempDir dir;
    const QString path = dir.File("out.ini");
    for (const BreakCase& c : cases) {
        const auto writeLines = [&c](TLineSink& sink) {
            for (const QString& piece : c.pieces)
                sink.AppendLine(QUtf8StringView(piece.toUtf8()));
        };
        EXPECT_EQ(EncodeLinesForFileFrom(writeLines, teUtf8, c.lineBreak), c.bytes) << c.name;
        SaveLinesToFileFrom(writeLines, path, teUtf8, c.lineBreak);
        EXPECT_EQ(ReadBytes(path), c.bytes) << c.name;
    }
}

// Lines handed over as UTF-8 are written as the whole text would be, in
// every output and with either break, to a file as into memory:
// Windows-1252 falling back to UTF-8 with a mark, its read-back check, a
// U+FEFF on a later line, blocks holding breaks, lines over a chunk, a
// character that a chunk's end would cut.
// The bytes a sink was handed since its last restart, and its largest piece.
struct TPieces final : TByteSink {
    // Appends what it is given, so the pieces in their order must add up to the whole output.
    void Take(QByteArrayView bytes) override {
        Bytes += bytes;
        Largest = std::max(Largest, bytes.size());
    }
    // Called when the output begins again in another encoding: what came before is void. Largest
    // is kept, so it covers the abandoned pieces as well.
    void Restart() override { Bytes.clear(); }
    QByteArray Bytes;
    qsizetype Largest = 0;
};

TEST(TextFile, HandedOutLinesAreWrittenAsTheWholeTextIs) {
    const QString feff(QChar(0xFEFF));
    const QString longLine((qsizetype(1) << 21) + 5, QLatin1Char('x'));
    // In the last case the three UTF-8 bytes of the first euro sign begin at index 1048575, so an
    // end at 1 << 20 bytes would cut it after its first byte. In Windows-1252 the same sign is one
    // byte and fits.
    const std::vector<QStringList> cases = {
        {},
        {""},
        {"[s]", "; one\r\n; two", "a=1", ""},
        {"; one\r\n\r\n; two\r\n", "\r\n", "x\ry\nz\n\r"},
        {"a=1", QStringLiteral("b=Ωmega")},
        {"a=1", QStringLiteral("b=Ã¤"), "; c\r\n; d"},
        {"a=1", QStringLiteral("b=ä")},
        {"a", feff + "b"},
        {longLine, "; a\r\n; b", longLine + "\r\n" + longLine},
        {longLine, QStringLiteral("k=€")},
        {longLine, QStringLiteral("b=Ωmega")}, // Windows-1252 begins again after a piece
        {QString(qsizetype(1) << 20, QLatin1Char('x')).replace(0, 1, QStringLiteral("€")) +
         QStringLiteral("ä€")},
        {QString((qsizetype(1) << 20) - 1, QLatin1Char('x')) + QStringLiteral("€€")},
    };
    TempDir dir;
    const QString path = dir.File("out.ini");
    for (const QStringList& lines : cases) {
        const auto utf8Lines = [&lines](TLineSink& sink) {
            for (const QString& line : lines)
                sink.AppendLine(QUtf8StringView(line.toUtf8()));
        };
        for (const TTextEncoding readAs : {teUtf8, teAnsi, teUtf8Mark, teUtf16LE}) {
            for (const TLineBreak lineBreak : {TLineBreak::CrLf, TLineBreak::Lf}) {
                SCOPED_TRACE(testing::Message()
                             << Escaped(lines.join("|").left(40)) << " read as " << readAs
                             << (lineBreak == TLineBreak::Lf ? ", LF" : ", CR LF"));
                const QByteArray bytes = EncodeLinesForFileFrom(utf8Lines, readAs, lineBreak);
                // The model writes CR LF only. With LF the check is that memory, file and sink
                // agree with each other.
                if (lineBreak == TLineBreak::CrLf) {
                    EXPECT_TRUE(bytes == WholeTextEncoding(lines, readAs));
                }
                SaveLinesToFileFrom(utf8Lines, path, readAs, lineBreak);
                EXPECT_TRUE(ReadBytes(path) == bytes);
                TPieces pieces;
                EncodeLinesInto(utf8Lines, pieces, readAs, lineBreak);
                EXPECT_TRUE(pieces.Bytes == bytes);
                // Small outputs may well come as one piece, so just those over 3 MiB are judged.
                // The case with three long lines has more than 6 MiB, and no piece of it may reach
                // half of that, which shows that the output isn't gathered into one block first.
                if (bytes.size() > (qsizetype(3) << 20)) {
                    EXPECT_LT(pieces.Largest, bytes.size() / 2) << "handed out in pieces";
                }
            }
        }
    }
}

TEST(TextFile, LoadBytesGivesTheFileAsItIsOrItsOpenError) {
    TempDir dir;
    const QByteArray bytes("\xFF\xFE"
                           "a\0\r\0\n\0",
                           8);
    // Nothing is decoded here: the mark, the CR LF and the zero bytes all come back, and a NUL is
    // no reason to refuse the file.
    EXPECT_EQ(LoadBytesFromFile(dir.Write("utf16.ini", bytes)), bytes);
    EXPECT_EQ(LoadBytesFromFile(dir.Write("empty.ini", "")), QByteArray());
    EXPECT_THROW(LoadBytesFromFile(dir.File("missing.ini")), EFOpenError);
    EXPECT_THROW(LoadBytesFromFile(dir.Path()), EFOpenError);
}

} // namespace
