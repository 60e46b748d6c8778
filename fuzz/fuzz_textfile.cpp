// Text-file rules: raw bytes -> DecodeFileText + SplitLines; the lines encoded
// for a file (EncodeLinesForFile) decode to the same lines again. The same
// through real files (LoadLinesFromFile, SaveLinesToFile).
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"

#include <optional>

namespace {

bool HasMark(const QByteArray& bytes) {
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
           bytes.startsWith("\xEF\xBB\xBF");
}

std::optional<QStringList> Decode(const QByteArray& bytes, QString* error) {
    try {
        return SplitLines(DecodeFileText(bytes, QStringLiteral("in.ini")));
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

void CheckFiles(const QByteArray& bytes, const std::optional<QStringList>& lines,
                const QByteArray& encoded) {
    const QString in = Fuzz::WriteFile(QStringLiteral("in.ini"), bytes);
    try {
        const QStringList loaded = LoadLinesFromFile(in);
        FUZZ_CHECK(lines && loaded == *lines, Fuzz::Escaped(loaded));
    } catch (const EEncodingError&) {
        FUZZ_CHECK(!lines, QStringLiteral("the file is refused but its bytes decode"));
    }
    if (!lines)
        return;
    const QString out = Fuzz::TempDir() + QStringLiteral("out.ini");
    SaveLinesToFile(*lines, out);
    FUZZ_CHECK(Fuzz::ReadFile(out) == encoded, QStringLiteral("saved bytes differ"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const std::optional<QStringList> lines = Decode(bytes, &error);

    if (!HasMark(bytes)) {
        // Without a mark every byte decodes, and the text encodes back unchanged.
        const QString text = AnsiToUnicode(bytes);
        bool lossless = false;
        FUZZ_CHECK(UnicodeToAnsi(text, &lossless) == bytes && lossless,
                   QStringLiteral("code page round trip"));
        FUZZ_CHECK(lines || bytes.contains('\0'), error);
    }

    QByteArray encoded;
    if (lines) {
        const QString text = DecodeFileText(bytes, QStringLiteral("in.ini"));
        FUZZ_CHECK(!text.contains(QChar(0)), Fuzz::Escaped(text));
        CheckLines(text, *lines);

        encoded = EncodeLinesForFile(*lines);
        QString again;
        const std::optional<QStringList> decoded = Decode(encoded, &again);
        FUZZ_CHECK(decoded, QStringLiteral("encoded lines do not decode: ") + again);
        FUZZ_CHECK(*decoded == *lines, Fuzz::Escaped(*lines) + QStringLiteral(" came back as ") +
                                           Fuzz::Escaped(*decoded));
    }
    CheckFiles(bytes, lines, encoded);
    return 0;
}
