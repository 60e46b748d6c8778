#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <iterator>
#include <type_traits>

class THeldFile;

// The rules by which every list of lines is loaded from and saved to a file.
//
// Reading: a byte-order mark FF FE (UTF-16 LE), FE FF (UTF-16 BE) or EF BB BF
// (UTF-8) selects the encoding and is skipped. Without one, bytes that are
// valid UTF-8 are UTF-8, anything else Windows-1252 (the ANSI code page, in
// which every byte is a character). Lines end at CR, LF or CR LF; a break at
// the very end adds no line. A NUL character, or bytes that do not decode in
// the marked encoding, are an EEncodingError naming the file: nothing is
// guessed or cut off.
//
// A file that is not a regular file (a pipe, a device, a process
// substitution) is read as a stream. A file of more than MaxTextFileSize
// bytes, or one there is not enough memory for, is an EReadError naming it.
//
// Writing: every line followed by CR LF (or LF alone when asked), in UTF-8
// without a mark; a text read as Windows-1252 goes back in Windows-1252.
// Whatever is written reads back as the same text: UTF-8 that begins with
// U+FEFF gets a mark, and Windows-1252 that cannot hold the text, whose bytes
// would begin like a mark or would read as UTF-8 is written as UTF-8 with a
// mark instead. The file is replaced as ReplaceFileContent does it: all or
// nothing, keeping what the old file was.

// The largest file the rules read: 2 GiB.
constexpr qsizetype MaxTextFileSize = qsizetype(1) << 31;

// How the bytes of a file were read, which decides how its lines go back.
enum TTextEncoding : int {
    teUtf8,     // UTF-8 without a mark
    teAnsi,     // Windows-1252: bytes without a mark that are not UTF-8
    teUtf8Mark, // UTF-8 behind its mark
    teUtf16LE,  // behind FF FE
    teUtf16BE,  // behind FE FF
};

// Hands out the lines of a text one after the other, as views into it; for
// text of either width (QStringView, QLatin1StringView).
template <typename TView>
class TLineSplitterOf {
public:
    explicit TLineSplitterOf(TView text)
        : FText(text) {}

    // The next line; false when there is none left.
    bool Next(TView& line);

private:
    TView FText;
    qsizetype FPos = 0;
    // Of a text of bytes: the breaks among the 64 bytes from FBreaksAt on, a bit each.
    std::uint64_t FBreaks = 0;
    qsizetype FBreaksAt = -64;
};
template <>
bool TLineSplitterOf<QLatin1StringView>::Next(QLatin1StringView& line);
using TLineSplitter = TLineSplitterOf<QStringView>;
using TLatin1LineSplitter = TLineSplitterOf<QLatin1StringView>;

// How a text is kept when it is loaded.
enum class TTextForm {
    Wide,    // decoded into UTF-16, whatever the file holds
    Compact, // a text of ASCII characters only is kept as its bytes
};

// The lines of a text kept as the text itself: one string, no string per
// line. Copies share the text. A compact text (TTextForm::Compact) is kept
// as its ASCII bytes, one per character, half the memory of UTF-16; Visit
// and AnyText give it as it is kept, everything else as UTF-16.
class TTextLines {
public:
    // The lines as views: those of a compact text are widened into the
    // iterator and valid until it moves on.
    class TIterator {
    public:
        using value_type = QStringView;
        using difference_type = std::ptrdiff_t;

        TIterator() = default;
        explicit TIterator(QStringView text)
            : FSplitter(text) {
            ++*this;
        }
        explicit TIterator(QLatin1StringView text)
            : FCompactSplitter(text)
            , FCompact(true) {
            ++*this;
        }
        QStringView operator*() const { return FLine; }
        TIterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !FValid; }

    private:
        TLineSplitter FSplitter{QStringView()};
        TLatin1LineSplitter FCompactSplitter{QLatin1StringView()};
        QString FWidened; // the current line of a compact text
        QStringView FLine;
        bool FCompact = false;
        bool FValid = false;
    };

    TTextLines() = default;
    // text as read: its lines end at CR, LF or CR LF.
    explicit TTextLines(QString text, TTextEncoding readAs = teUtf8)
        : FText(std::move(text))
        , FReadAs(readAs) {}
    // The same for a text of bytes below 0x80 only, none of them NUL, kept as they are.
    static TTextLines Compact(QByteArray ascii, TTextEncoding readAs = teUtf8);

    bool IsCompact() const { return FCompact; }
    // The text in the form it is kept in.
    QAnyStringView AnyText() const {
        return FCompact ? QAnyStringView(QLatin1StringView(FAscii)) : QAnyStringView(FText);
    }
    // Calls visit with the text as it is kept: a QStringView or, compact, a QLatin1StringView.
    template <typename TVisit>
    decltype(auto) Visit(TVisit&& visit) const {
        return FCompact ? visit(QLatin1StringView(FAscii)) : visit(QStringView(FText));
    }
    // The text in UTF-16: a compact text is widened at the first call and
    // kept so, which takes the memory compactness saves.
    const QString& Text() const;
    // How the text was read from its file.
    TTextEncoding ReadAs() const { return FReadAs; }
    void SetReadAs(TTextEncoding readAs) { FReadAs = readAs; }
    bool IsEmpty() const { return FCompact ? FAscii.isEmpty() : FText.isEmpty(); }
    TIterator begin() const {
        return FCompact ? TIterator(QLatin1StringView(FAscii)) : TIterator(QStringView(FText));
    }
    std::default_sentinel_t end() const { return {}; }

    QStringList ToStringList() const;
    // The lines joined by separator, as a text view shows them.
    QString Joined(QChar separator) const;
    // Whether both hold the same lines (the line breaks may differ), whatever their forms.
    friend bool operator==(const TTextLines& a, const TTextLines& b);

private:
    mutable QString FText; // of a compact text: widened when Text() is asked for
    QByteArray FAscii;
    bool FCompact = false;
    TTextEncoding FReadAs = teUtf8;
};

// The break written after every line saved.
enum class TLineBreak { CrLf, Lf };

// Takes the lines to save, in order.
class TLineSink {
public:
    virtual ~TLineSink() = default;
    virtual void AppendLine(QStringView line) = 0;
    // A line of ASCII characters: by default widened and handed to AppendLine.
    virtual void AppendAsciiLine(QLatin1StringView line);
    // A line of either form (ASCII when it is Latin-1).
    void AppendAnyLine(QAnyStringView line) {
        line.visit([this](auto text) {
            if constexpr (std::is_same_v<decltype(text), QLatin1StringView>)
                AppendAsciiLine(text);
            else if constexpr (std::is_same_v<decltype(text), QStringView>)
                AppendLine(text);
            else
                AppendLine(text.toString());
        });
    }
};
// Hands every line to save to the sink; it may be called twice (the second
// time for UTF-8, when Windows-1252 turned out not to hold the text). A line
// handed over may hold CR LF between lines of its own (the INI core joins the
// lines of a comment block so): with LF breaks it is written as the lines it
// holds, each followed by LF.
using TLineWriter = std::function<void(TLineSink& sink)>;

// Raises EFOpenError "Cannot open file \"<full path>\". <system text>", and
// EReadError for a file too large.
QStringList LoadLinesFromFile(const QString& fileName);
// The same, keeping the text whole: in the compact form when form allows it
// and the text (behind a UTF-8 mark, if any) is ASCII without NUL; otherwise
// decoded, with the same results and errors as ever.
TTextLines LoadTextLinesFromFile(const QString& fileName, TTextForm form = TTextForm::Wide);
// The same for what the open descriptor fd of the file fileName reads from
// where it stands (a file held from reading to writing).
TTextLines LoadTextLinesFromDescriptor(int fd, const QString& fileName,
                                       TTextForm form = TTextForm::Wide);
// The same for bytes read elsewhere (standard input), named fileName in errors.
TTextLines TextLinesFromBytes(QByteArray bytes, const QString& fileName,
                              TTextForm form = TTextForm::Wide);
// The bytes of the file as they are, with the same errors.
QByteArray LoadBytesFromFile(const QString& fileName);
// The same for what the open descriptor fd reads from where it stands (a
// standard stream), named name in errors.
QByteArray LoadBytesFromDescriptor(int fd, const QString& name);

// readAs: how the lines were read (teAnsi: write them in Windows-1252 again).
// Raises EFCreateError "Cannot create file \"<full path>\". <system text>"
// and, when writing fails, EWriteError "Cannot write file ...".
void SaveLinesToFile(const QStringList& lines, const QString& fileName,
                     TTextEncoding readAs = teUtf8);
// The same for lines that writeLines hands out; they are encoded and written
// piece by piece, never held as one text.
void SaveLinesToFileFrom(const TLineWriter& writeLines, const QString& fileName,
                         TTextEncoding readAs = teUtf8, TLineBreak lineBreak = TLineBreak::CrLf);
// The same into a file held since it was read (see THeldFile).
void SaveLinesToFileFrom(const TLineWriter& writeLines, const THeldFile& file,
                         TTextEncoding readAs = teUtf8, TLineBreak lineBreak = TLineBreak::CrLf);

// Asks the system for large pages behind a large buffer about to be filled
// from start to end (a file's bytes and text, what is parsed from them): with
// small pages, the faults of first touching the memory cost more than filling it.
void AdviseLargePages(void* data, qsizetype size);

// The decoding and encoding steps on their own; fileName only names the file
// in errors; *readAs (when given) tells how the bytes were read.
QString DecodeFileText(QByteArrayView bytes, const QString& fileName,
                       TTextEncoding* readAs = nullptr);
QStringList SplitLines(QStringView text);
QByteArray EncodeLinesForFile(const QStringList& lines, TTextEncoding readAs = teUtf8);
QByteArray EncodeLinesForFileFrom(const TLineWriter& writeLines, TTextEncoding readAs = teUtf8,
                                  TLineBreak lineBreak = TLineBreak::CrLf);
