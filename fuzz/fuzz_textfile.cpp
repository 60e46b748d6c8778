// Text-file rules: raw bytes -> DecodeFileText + SplitLines, held against a
// model decoder written out here from the rules (marks, then UTF-8 when the
// bytes are UTF-8, else Windows-1252): the same text or the same refusal, and
// the same way of reading; the lines split as the model splits them. The
// lines encoded for a file (EncodeLinesForFile), as read and as the other way,
// and comment blocks with CR LF or LF breaks (EncodeLinesForFileFrom), are the
// model's bytes and decode to the same lines again. The same through real files
// (LoadTextLinesFromFile, SaveLinesToFile). Loaded from the file and from
// the bytes, the text is kept as its bytes exactly when the model reads them
// as UTF-8 (behind a UTF-8 mark or none), else as the UTF-8 of the model's
// text, with the model's lines, way of reading and errors.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace {

// ---- The model, from the rules alone

// Windows-1252 0x80..0x9F; the five unassigned bytes stand for themselves.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString ModelCp1252(const QByteArray& bytes) {
    QString text;
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        text += QChar(byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : char16_t(byte));
    }
    return text;
}

// The byte of a character in Windows-1252, or -1.
int ModelCp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

void AppendCodePoint(QString& text, std::uint32_t code) {
    if (code < 0x10000) {
        text += QChar(char16_t(code));
    } else {
        text += QChar(char16_t(0xD800 + ((code - 0x10000) >> 10)));
        text += QChar(char16_t(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
}

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
std::optional<QString> ModelUtf8(const QByteArray& bytes) {
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        std::uint32_t code = 0;
        std::uint32_t least = 0;
        if (lead < 0x80) {
            extra = 0, code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + extra >= bytes.size())
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = code << 6 | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        AppendCodePoint(text, code);
        i += 1 + extra;
    }
    return text;
}

// UTF-16 in pairs of bytes; surrogates only as pairs.
std::optional<QString> ModelUtf16(const QByteArray& bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    QString text;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text += QChar(char16_t(bigEndian ? first << 8 | second : second << 8 | first));
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1].unicode() >= 0xDC00 &&
            text[i + 1].unicode() <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return std::nullopt;
    }
    return text;
}

struct TModelRead {
    std::optional<QString> text; // none: the file is refused
    TTextEncoding readAs = teUtf8;
};

TModelRead ModelDecode(const QByteArray& bytes) {
    TModelRead read;
    if (bytes.startsWith("\xFF\xFE")) {
        read = {ModelUtf16(bytes.mid(2), false), teUtf16LE};
    } else if (bytes.startsWith("\xFE\xFF")) {
        read = {ModelUtf16(bytes.mid(2), true), teUtf16BE};
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        read = {ModelUtf8(bytes.mid(3)), teUtf8Mark};
    } else if (auto utf8 = ModelUtf8(bytes)) {
        read = {std::move(utf8), teUtf8};
    } else {
        read = {ModelCp1252(bytes), teAnsi};
    }
    if (read.text && read.text->contains(QChar(0)))
        read.text.reset();
    return read;
}

QByteArray ModelUtf8Bytes(const QString& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i].unicode() - 0xDC00);
        if (code < 0x80) {
            bytes += char(code);
        } else if (code < 0x800) {
            bytes += char(0xC0 | code >> 6);
            bytes += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            bytes += char(0xE0 | code >> 12);
            bytes += char(0x80 | (code >> 6 & 0x3F));
            bytes += char(0x80 | (code & 0x3F));
        } else {
            bytes += char(0xF0 | code >> 18);
            bytes += char(0x80 | (code >> 12 & 0x3F));
            bytes += char(0x80 | (code >> 6 & 0x3F));
            bytes += char(0x80 | (code & 0x3F));
        }
    }
    return bytes;
}

bool HasMark(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith("\xEF\xBB\xBF");
}

// The lines of a text: each ends at CR LF, CR or LF; a break at the very end
// adds no line.
QStringList ModelSplit(const QString& text) {
    QStringList lines;
    QString line;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n') {
            line += QChar(c);
            continue;
        }
        lines.append(line);
        line.clear();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
    }
    if (!line.isEmpty())
        lines.append(line);
    return lines;
}

// The bytes of the lines, CR LF after each, or LF after each line a line
// holds (a comment block holds several): UTF-8 (with a mark before U+FEFF);
// read as Windows-1252, Windows-1252 when its bytes read back as the same
// text, else UTF-8 with a mark.
QByteArray ModelEncode(const QStringList& lines, TTextEncoding readAs,
                       TLineBreak lineBreak = TLineBreak::CrLf) {
    QString text;
    for (const QString& line : lines) {
        if (lineBreak == TLineBreak::CrLf) {
            text += line + QStringLiteral("\r\n");
            continue;
        }
        const bool holdsLines =
            line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'));
        for (const QString& part : holdsLines ? ModelSplit(line) : QStringList{line})
            text += part + QLatin1Char('\n');
    }
    const QByteArray mark("\xEF\xBB\xBF");
    if (readAs != teAnsi)
        return (text.startsWith(QChar(0xFEFF)) ? mark : QByteArray()) + ModelUtf8Bytes(text);
    QByteArray ansi;
    for (const QChar c : text) {
        const int byte = ModelCp1252Byte(c.unicode());
        if (byte < 0)
            return mark + ModelUtf8Bytes(text);
        ansi += char(byte);
    }
    const TModelRead back = ModelDecode(ansi);
    if (back.readAs != teAnsi && back.readAs != teUtf8)
        return mark + ModelUtf8Bytes(text);
    if (back.text != text)
        return mark + ModelUtf8Bytes(text);
    return ansi;
}

// ---- The program

std::optional<QStringList> Decode(const QByteArray& bytes, QString* error,
                                  TTextEncoding* readAs = nullptr) {
    try {
        return SplitLines(DecodeFileText(bytes, QStringLiteral("in.ini"), readAs));
    } catch (const EEncodingError& e) {
        if (error)
            *error = e.Message();
        return std::nullopt;
    }
}

// CR LF and CR as LF.
QString Normalized(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void CheckLines(const QString& text, const QStringList& lines) {
    FUZZ_CHECK(lines == ModelSplit(text), Fuzz::Escaped(lines) + QStringLiteral(" / model ") +
                                              Fuzz::Escaped(ModelSplit(text)));
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')),
                   Fuzz::Escaped(line));
    const QString normal = Normalized(text);
    QString joined = lines.join(QLatin1Char('\n'));
    if (normal.endsWith(QLatin1Char('\n')))
        joined += QLatin1Char('\n');
    FUZZ_CHECK(joined == normal,
               Fuzz::Escaped(text) + QStringLiteral(" -> ") + Fuzz::Escaped(lines));
}

// Encoded as read and as the other way: the model's bytes, which decode to
// the same lines.
void CheckEncoding(const QStringList& lines, TTextEncoding readAs) {
    const QByteArray encoded = EncodeLinesForFile(lines, readAs);
    FUZZ_CHECK(encoded == ModelEncode(lines, readAs),
               QStringLiteral("encoded as read as %1: ").arg(int(readAs)) + Fuzz::Escaped(lines));
    QString again;
    const std::optional<QStringList> decoded = Decode(encoded, &again);
    FUZZ_CHECK(decoded, QStringLiteral("encoded lines do not decode: ") + again);
    FUZZ_CHECK(*decoded == lines,
               Fuzz::Escaped(lines) + QStringLiteral(" came back as ") + Fuzz::Escaped(*decoded));
}

// The lines two by two joined by CR LF, as the INI core hands over a comment
// block (which never ends in an empty line): with CR LF breaks written as they
// are, with LF as the lines they hold. Either way the file reads back as the
// lines.
void CheckBlocks(const QStringList& lines, TTextEncoding readAs) {
    QStringList blocks;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size() && !lines[i + 1].isEmpty()) {
            blocks.append(lines[i] + QStringLiteral("\r\n") + lines[i + 1]);
            ++i;
        } else {
            blocks.append(lines[i]);
        }
    }
    for (const TLineBreak lineBreak : {TLineBreak::CrLf, TLineBreak::Lf}) {
        const QByteArray encoded = EncodeLinesForFileFrom(
            [&blocks](TLineSink& sink) {
                for (const QString& block : blocks)
                    sink.AppendLine(QUtf8StringView(block.toUtf8()));
            },
            readAs, lineBreak);
        const QString what = QStringLiteral("blocks, read as %1, %2 breaks: ")
                                 .arg(int(readAs))
                                 .arg(lineBreak == TLineBreak::Lf ? "LF" : "CR LF");
        FUZZ_CHECK(encoded == ModelEncode(blocks, readAs, lineBreak), what + Fuzz::Escaped(blocks));
        QString error;
        const std::optional<QStringList> decoded = Decode(encoded, &error);
        FUZZ_CHECK(decoded && *decoded == lines,
                   what + (decoded ? Fuzz::Escaped(*decoded) : error));
    }
}

void CheckKeptText(const QByteArray& bytes, const QString& in,
                   const std::optional<QStringList>& lines, TTextEncoding readAs,
                   const QString& fileError) {
    const TModelRead model = ModelDecode(bytes);
    const bool utf8 = model.readAs == teUtf8 || model.readAs == teUtf8Mark;
    const QByteArray body = model.readAs == teUtf8Mark ? bytes.mid(3) : bytes;
    for (const bool fromFile : {true, false}) {
        const QString what =
            fromFile ? QStringLiteral("loaded text: ") : QStringLiteral("text from bytes: ");
        try {
            const TTextLines loaded =
                fromFile ? LoadTextLinesFromFile(in) : TextLinesFromBytes(bytes, in);
            FUZZ_CHECK(lines && loaded.ToStringList() == *lines,
                       what + Fuzz::Escaped(loaded.ToStringList()));
            FUZZ_CHECK(loaded.ReadAs() == readAs,
                       what + QStringLiteral("read as %1").arg(int(loaded.ReadAs())));
            FUZZ_CHECK(model.text && loaded.Bytes() == (utf8 ? body : model.text->toUtf8()),
                       what + QStringLiteral("not the bytes of its text"));
            FUZZ_CHECK(SplitLines(loaded.Text()) == *lines, what + QStringLiteral("its text"));
        } catch (const EEncodingError& e) {
            FUZZ_CHECK(e.Message() == fileError,
                       what + e.Message() + QStringLiteral(" / ") + fileError);
        }
    }
}

void CheckFiles(const QByteArray& bytes, const std::optional<QStringList>& lines,
                TTextEncoding readAs) {
    const QString in = Fuzz::WriteFile(QStringLiteral("in.ini"), bytes);
    QString fileError;
    try {
        const TTextLines loaded = LoadTextLinesFromFile(in);
        FUZZ_CHECK(lines && loaded.ToStringList() == *lines, Fuzz::Escaped(loaded.ToStringList()));
        FUZZ_CHECK(loaded.ReadAs() == readAs, QStringLiteral("loaded as %1, decoded as %2")
                                                  .arg(int(loaded.ReadAs()))
                                                  .arg(int(readAs)));
    } catch (const EEncodingError& e) {
        FUZZ_CHECK(!lines, QStringLiteral("the file is refused but its bytes decode"));
        fileError = e.Message();
    }
    CheckKeptText(bytes, in, lines, readAs, fileError);
    if (!lines)
        return;
    const QString out = Fuzz::TempDir() + QStringLiteral("out.ini");
    SaveLinesToFile(*lines, out, readAs);
    FUZZ_CHECK(Fuzz::ReadFile(out) == EncodeLinesForFile(*lines, readAs),
               QStringLiteral("saved bytes differ"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    TTextEncoding readAs = teUtf16BE;
    const std::optional<QStringList> lines = Decode(bytes, &error, &readAs);

    const TModelRead model = ModelDecode(bytes);
    FUZZ_CHECK(model.text.has_value() == lines.has_value(),
               lines ? QStringLiteral("the model refuses what decodes") : error);
    if (!HasMark(bytes)) {
        // Without a mark every byte decodes, and the text encodes back unchanged.
        const QString text = AnsiToUnicode(bytes);
        bool lossless = false;
        FUZZ_CHECK(UnicodeToAnsi(text, &lossless) == bytes && lossless,
                   QStringLiteral("code page round trip"));
        FUZZ_CHECK(lines || bytes.contains('\0'), error);
    }

    if (lines) {
        const QString text = DecodeFileText(bytes, QStringLiteral("in.ini"));
        FUZZ_CHECK(text == *model.text,
                   Fuzz::Escaped(text) + QStringLiteral(" / model ") + Fuzz::Escaped(*model.text));
        FUZZ_CHECK(readAs == model.readAs,
                   QStringLiteral("read as %1, model %2").arg(int(readAs)).arg(int(model.readAs)));
        FUZZ_CHECK(!text.contains(QChar(0)), Fuzz::Escaped(text));
        CheckLines(text, *lines);
        CheckEncoding(*lines, readAs);
        CheckEncoding(*lines, readAs == teAnsi ? teUtf8 : teAnsi);
        CheckBlocks(*lines, readAs);
    }
    CheckFiles(bytes, lines, readAs);
    return 0;
}
