// Reading and writing lines by the text-file rules.

#include "bench/bench_data.h"
#include "platform/rtl/TextFile.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Lines of an INI file of about lines lines.
QStringList SampleLines(int lines) {
    TIniShape shape;
    // 99 items and a header are 100 entry lines, and a quarter as many comments make about 125
    // lines a section: 1,000 lines need 8 sections. Comments are random, so callers count the real
    // lines.
    shape.Items = 99;
    shape.Sections = std::max(1, lines / 125);
    return MakeIniLines(shape, 42);
}

// join puts eol only between lines, so the last one gets its own here. Latin-1 stores the umlauts
// used below in the same single bytes as Windows-1252.
QByteArray Join(const QStringList& lines, const char* eol) {
    return lines.join(QLatin1String(eol)).toLatin1() + eol;
}

// The sample lines with an umlaut in every tenth line: non-ASCII text, as UTF-8
// or as Windows-1252 (whose bytes are no UTF-8).
QStringList WithUmlauts(QStringList lines) {
    for (qsizetype i = 0; i < lines.size(); i += 10)
        lines[i].append(QStringLiteral("äöü"));
    return lines;
}

qsizetype Utf16Bytes(const QStringList& lines) {
    qsizetype n = 0;
    for (const QString& line : lines)
        n += line.size() + 2;
    return n;
}

// Arguments: number of lines.
void Sizes(benchmark::internal::Benchmark* b) {
    b->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
}

// The generator's alphabets are pure ASCII, so these bytes read the same as UTF-8 and as
// Windows-1252.
void BM_DecodeFileText_Ansi(benchmark::State& state) {
    const QByteArray bytes = Join(SampleLines(int(state.range(0))), "\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeFileText(bytes, QStringLiteral("bench.ini")));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeFileText_Ansi)->Apply(Sizes);

// UTF-8 without a mark beyond ASCII: checked, then decoded.
void BM_DecodeFileText_Utf8(benchmark::State& state) {
    // Does not go through Join, which would turn the text into Latin-1. Here each umlaut takes two
    // bytes, and no line end follows the last line.
    const QByteArray bytes =
        WithUmlauts(SampleLines(int(state.range(0)))).join(QLatin1String("\r\n")).toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeFileText(bytes, QStringLiteral("bench.ini")));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeFileText_Utf8)->Apply(Sizes);

// Windows-1252 beyond ASCII: checked as UTF-8 up to the first umlaut.
void BM_DecodeFileText_Cp1252(benchmark::State& state) {
    // The first line already ends in E4 F6 FC: E4 opens a three-byte UTF-8 sequence, which F6
    // cannot continue.
    const QByteArray bytes = Join(WithUmlauts(SampleLines(int(state.range(0)))), "\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeFileText(bytes, QStringLiteral("bench.ini")));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeFileText_Cp1252)->Apply(Sizes);

// The same ASCII text as in the Ansi case behind a UTF-8 byte order mark, so the two differ only
// in those three bytes.
void BM_DecodeFileText_Utf8Bom(benchmark::State& state) {
    const QByteArray bytes = "\xEF\xBB\xBF" + Join(SampleLines(int(state.range(0))), "\r\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeFileText(bytes, QStringLiteral("bench.ini")));
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeFileText_Utf8Bom)->Apply(Sizes);

void BM_DecodeFileText_Utf16Le(benchmark::State& state) {
    const QStringList lines = SampleLines(int(state.range(0)));
    const QString text = lines.join(QLatin1String("\r\n"));
    // The little-endian mark. This constructor stops at a zero byte, of which the mark has none.
    QByteArray bytes("\xFF\xFE");
    // The length is given explicitly because ASCII text has a zero in every second byte. utf16()
    // yields units in the byte order of the host, so they match the mark only on a little-endian
    // machine.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeFileText(bytes, QStringLiteral("bench.ini")));
    // Counts input bytes, so the same lines weigh about twice as much here as in the Ansi case;
    // compare times rather than rates between the two.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_DecodeFileText_Utf16Le)->Apply(Sizes);

// Argument 1: 0 for LF, 1 for CR LF.
void BM_SplitLines(benchmark::State& state) {
    const QStringList lines = SampleLines(int(state.range(0)));
    // No line end follows the last line, so the text ends with that line's own characters.
    const QString text = lines.join(QLatin1String(state.range(1) ? "\r\n" : "\n"));
    for (auto _ : state)
        benchmark::DoNotOptimize(SplitLines(text));
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
}
BENCHMARK(BM_SplitLines)
    ->ArgsProduct({{1000, 10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"lines", "crlf"})
    ->Unit(benchmark::kMillisecond);

// Lines read as Windows-1252 go back in it.
void BM_EncodeLinesForFile_Ansi(benchmark::State& state) {
    const QStringList lines = SampleLines(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeLinesForFile(lines, teAnsi));
    state.SetBytesProcessed(int64_t(state.iterations()) * Utf16Bytes(lines) / 2);
}
BENCHMARK(BM_EncodeLinesForFile_Ansi)->Apply(Sizes);

void BM_EncodeLinesForFile_Utf8(benchmark::State& state) {
    // The umlauts take two bytes each in UTF-8, so the output is not a plain copy of ASCII
    // characters.
    const QStringList lines = WithUmlauts(SampleLines(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeLinesForFile(lines, teUtf8));
    state.SetBytesProcessed(int64_t(state.iterations()) * Utf16Bytes(lines) / 2);
}
BENCHMARK(BM_EncodeLinesForFile_Utf8)->Apply(Sizes);

// One character outside Windows-1252 in the last line turns the whole file into UTF-8.
void BM_EncodeLinesForFile_Utf8Fallback(benchmark::State& state) {
    QStringList lines = SampleLines(int(state.range(0)));
    // Placed at the very end, so that an encoder going from front to back meets it only after all
    // other text. last() needs a non-empty list, which SampleLines ensures with at least one
    // section.
    lines.last().append(QChar(0x0416));
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeLinesForFile(lines, teAnsi));
    state.SetBytesProcessed(int64_t(state.iterations()) * Utf16Bytes(lines) / 2);
}
BENCHMARK(BM_EncodeLinesForFile_Utf8Fallback)->Apply(Sizes);

// The file is written once before the loop, so repeated reads will mostly be served from the
// system's file cache and not from the disk.
void BM_LoadLinesFromFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.ini"));
    const QStringList lines = SampleLines(int(state.range(0)));
    SaveLinesToFile(lines, file);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadLinesFromFile(file));
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
}
BENCHMARK(BM_LoadLinesFromFile)->Apply(Sizes);

// Every iteration writes the same path, so from the second one on the file already exists. The
// folder goes away with dir, outside the timed loop.
void BM_SaveLinesToFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.ini"));
    const QStringList lines = SampleLines(int(state.range(0)));
    for (auto _ : state)
        SaveLinesToFile(lines, file);
    state.SetItemsProcessed(int64_t(state.iterations()) * lines.size());
}
BENCHMARK(BM_SaveLinesToFile)->Apply(Sizes);

} // namespace
