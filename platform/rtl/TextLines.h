#pragma once

#include "platform/rtl/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>

#include <cstdint>
#include <functional>
#include <iterator>

// Position of the first CR or LF in text at or after from; its size when there is none.
qsizetype NextBreak(QUtf8StringView text, qsizetype from);

// Hands out the lines of a UTF-8 text one after the other, as views into it.
// Lines end at CR, LF or CR LF; a break at the very end adds no line.
class TLineSplitter {
public:
    explicit TLineSplitter(QUtf8StringView text)
        : FText(text) {}

    // The next line; false when there is none left.
    bool Next(QUtf8StringView& line);

private:
    QUtf8StringView FText;
    qsizetype FPos = 0;
    // The breaks among the 64 bytes from FBreaksAt on, a bit each.
    std::uint64_t FBreaks = 0;
    qsizetype FBreaksAt = -64;
};

// The lines of a text kept as the text itself, its UTF-8 bytes: one array,
// no string per line. Copies share the text.
class TTextLines {
public:
    // The lines as UTF-16, each made when the iterator reaches it.
    class TIterator {
    public:
        using value_type = QString;
        using difference_type = std::ptrdiff_t;

        TIterator() = default;
        explicit TIterator(QUtf8StringView text)
            : FSplitter(text) {
            ++*this;
        }
        const QString& operator*() const { return FLine; }
        TIterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !FValid; }

    private:
        TLineSplitter FSplitter{QUtf8StringView()};
        QString FLine;
        bool FValid = false;
    };

    TTextLines() = default;
    // text as read: its lines end at CR, LF or CR LF.
    explicit TTextLines(const QString& text, TTextEncoding readAs = teUtf8)
        : FBytes(text.toUtf8())
        , FReadAs(readAs) {}
    // The same for UTF-8 without NUL, kept as it is.
    static TTextLines OfUtf8(QByteArray utf8, TTextEncoding readAs = teUtf8);

    // The text as it is kept.
    QUtf8StringView View() const { return QUtf8StringView(FBytes); }
    const QByteArray& Bytes() const { return FBytes; }
    // The text in UTF-16, made at each call.
    QString Text() const { return Utf8ToString(View()); }
    // How the text was read from its file.
    TTextEncoding ReadAs() const { return FReadAs; }
    void SetReadAs(TTextEncoding readAs) { FReadAs = readAs; }
    bool IsEmpty() const { return FBytes.isEmpty(); }
    TIterator begin() const { return TIterator(View()); }
    std::default_sentinel_t end() const { return {}; }

    QStringList ToStringList() const;
    // The lines joined by separator, as a text view shows them.
    QString Joined(QChar separator) const;
    // Whether both hold the same lines (the line breaks may differ).
    friend bool operator==(const TTextLines& a, const TTextLines& b);

private:
    QByteArray FBytes;
    TTextEncoding FReadAs = teUtf8;
};

// The lines of text, split as TLineSplitter splits them.
QStringList SplitLines(QStringView text);

// Whether two views hold the same bytes.
inline bool SameBytes(QUtf8StringView a, QUtf8StringView b) {
    return QByteArrayView(a.data(), a.size()) == QByteArrayView(b.data(), b.size());
}

// Whether two cursors (anything with bool Next(QUtf8StringView&)) give the
// same lines, and as many.
template <typename TLinesA, typename TLinesB>
bool SameLines(TLinesA& a, TLinesB& b) {
    QUtf8StringView x;
    QUtf8StringView y;
    for (;;) {
        const bool more = a.Next(x);
        if (more != b.Next(y))
            return false;
        if (!more)
            return true;
        if (!SameBytes(x, y))
            return false;
    }
}

// The break written after every line saved.
enum class TLineBreak { CrLf, Lf };

// Takes the lines to save, in order, as UTF-8.
class TLineSink {
public:
    virtual ~TLineSink() = default;
    virtual void AppendLine(QUtf8StringView line) = 0;
};
// Hands every line to save to the sink; it may be called twice (the second
// time for UTF-8, when Windows-1252 turned out not to hold the text). A line
// handed over may hold CR LF between lines of its own (the INI core joins the
// lines of a comment block so): with LF breaks it is written as the lines it
// holds, each followed by LF.
using TLineWriter = std::function<void(TLineSink& sink)>;
