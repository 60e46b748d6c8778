#include "src/u_FormattingRun.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxOutputCheck.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/HeldFile.h"
#include "platform/rtl/TextFile.h"

#include <QFileInfo>

#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Whether the build looks for memory left unfreed at the end of the process.
#if defined(__SANITIZE_ADDRESS__) || defined(JX_SANITIZE)
constexpr bool LeakCheckedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
constexpr bool LeakCheckedBuild = true;
#else
constexpr bool LeakCheckedBuild = false;
#endif
#else
constexpr bool LeakCheckedBuild = false;
#endif

TIniSortMode ModeOf(int idx) {
    switch (idx) {
    case 0:
        return ismUnsorted;
    case 2:
        return ismTemplate;
    default:
        return ismAlpha;
    }
}

} // namespace

// The preview of a successful run: the formatted source and, for the check
// of the output, the print of the source read beside the run.
class TFormattingRun::TPreview {
public:
    explicit TPreview(TIniFormatted formatted)
        : FFormatted(std::move(formatted)) {}

    // The output as AssignTo gives it: a comment block as one piece.
    void WriteTo(TLineSink& sink) const { FFormatted.WriteTo(sink); }
    bool IsEmpty() const { return FFormatted.IsEmpty(); }
    // The output line by line: a comment block of several lines as its lines.
    TIniOutputLines Lines() const { return TIniOutputLines(FFormatted.Output()); }
    // The output lines into lines: views into text, the source text, and
    // copies of the others, so that lines need not keep the formatter.
    void IndexLines(TLineViews& lines, QUtf8StringView text) const {
        const char* const begin = text.data();
        const char* const end = begin + text.size();
        TIniOutputLines output = Lines();
        for (QUtf8StringView line; output.Next(line);) {
            if (line.data() >= begin && line.data() + line.size() <= end)
                lines.Append(line);
            else
                lines.AppendCopy(line);
        }
    }
    // The print of the source for the check of the output, started early.
    void KeepSourcePrint(std::optional<TSourcePrint> print) { FSourcePrint = std::move(print); }
    const std::optional<TSourcePrint>& SourcePrint() const { return FSourcePrint; }

private:
    TIniFormatted FFormatted;
    std::optional<TSourcePrint> FSourcePrint;
};

namespace {

// What the sort modes let move in the output.
TOutputOrder OutputOrderOf(TIniSortMode sections, TIniSortMode items) {
    return {sections != ismUnsorted, items != ismUnsorted};
}

// Calls take for every output line of preview (none: no lines).
template <typename TTake>
void ForEachLineOf(const TFormattingRun::TPreview* preview, TTake take) {
    if (!preview)
        return;
    TIniOutputLines lines = preview->Lines();
    for (QUtf8StringView line; lines.Next(line);)
        take(line);
}

// Whether both give the same output lines; none gives none.
bool SameOutput(const TFormattingRun::TPreview* a, const TFormattingRun::TPreview* b) {
    const bool noneOfA = !a || a->IsEmpty();
    const bool noneOfB = !b || b->IsEmpty();
    if (noneOfA || noneOfB)
        return noneOfA == noneOfB;
    TIniOutputLines linesOfA = a->Lines();
    TIniOutputLines linesOfB = b->Lines();
    return SameLines(linesOfA, linesOfB);
}

// Whether preview gives the lines of lines; none gives none.
bool SameOutput(const TFormattingRun::TPreview* preview, const TLineViews& lines) {
    if (!preview || preview->IsEmpty())
        return lines.LineCount() == 0;
    TIniOutputLines output = preview->Lines();
    qsizetype index = 0;
    for (QUtf8StringView line; output.Next(line); ++index) {
        if (index == lines.LineCount() || !SameBytes(line, lines.View(index)))
            return false;
    }
    return index == lines.LineCount();
}

// 1-based number of the first header line that does not end in "]": the line
// at which a parse of the lines stops. 0 when there is none.
int MalformedHeaderLine(const TTextLines& lines) {
    int number = 0;
    for (const QString& line : lines) {
        ++number;
        if (line.startsWith(u'[') && !line.endsWith(u']'))
            return number;
    }
    return 0;
}

// Runs parse; failing gives the name and the lines of the file it was
// reading. The assertion failure of a malformed header is raised again as
// EAssertionInFile, with the same message, and a want of memory as
// EOutOfMemory naming the file.
template <typename TFailing, typename TParse>
void ParseLinesOf(TFailing failing, TParse parse) {
    try {
        parse();
    } catch (const EAssertionFailed& e) {
        const auto [fileName, lines] = failing();
        const int line = MalformedHeaderLine(lines);
        if (fileName.isEmpty() || line == 0)
            throw;
        throw EAssertionInFile(e.Message(), QFileInfo(fileName).absoluteFilePath(), line);
    } catch (const std::bad_alloc&) {
        const QString& fileName = failing().first;
        throw EOutOfMemory(
            Format(Translate(QStringLiteral(
                       "File \"%s\" is too large to be formatted: not enough memory.")),
                   {QFileInfo(fileName).absoluteFilePath()}));
    }
}

} // namespace

TLineBreak FirstLineBreakOf(QUtf8StringView text) {
    const qsizetype at = NextBreak(text, 0);
    return at < text.size() && text.data()[at] == '\n' ? TLineBreak::Lf : TLineBreak::CrLf;
}

QString MessageWithPlace(const EAssertionInFile& failure) {
    // The assertion's text says what is wrong, not where: add the file and the line.
    return Format(Translate(QStringLiteral("%s, in file \"%s\" at line %d")),
                  {failure.Message(), failure.FileName(), failure.Line()});
}

TFormattingRun::TFormattingRun() = default;

TFormattingRun::~TFormattingRun() = default;

void TFormattingRun::Notify(TRunField field) {
    if (FOnChange)
        FOnChange(field);
}

const QStringList& TFormattingRun::SourceLines() const {
    if (!FSourceList)
        FSourceList = FSourceLines.ToStringList();
    return *FSourceList;
}

const QStringList& TFormattingRun::TemplateLines() const {
    if (!FTemplateList)
        FTemplateList = FTemplateLines.ToStringList();
    return *FTemplateList;
}

const QStringList& TFormattingRun::PreviewLines() const {
    if (!FPreviewList) {
        QStringList lines;
        ForEachLineOf(FPreview.get(),
                      [&lines](QUtf8StringView line) { lines.append(Utf8ToString(line)); });
        FPreviewList = std::move(lines);
    }
    return *FPreviewList;
}

std::shared_ptr<const TLineSource> TFormattingRun::SourceLineSource() const {
    if (!FSourceLineSource)
        FSourceLineSource = LineSourceOf(FSourceLines);
    return FSourceLineSource;
}

std::shared_ptr<const TLineSource> TFormattingRun::TemplateLineSource() const {
    if (!FTemplateLineSource)
        FTemplateLineSource = LineSourceOf(FTemplateLines);
    return FTemplateLineSource;
}

std::shared_ptr<const TLineSource> TFormattingRun::PreviewLineSource() const {
    if (!FPreviewLineSource) {
        auto lines = std::make_shared<TLineViews>();
        if (FPreview) {
            FPreview->IndexLines(*lines, FSourceLines.View());
            lines->Keep(std::make_shared<const TTextLines>(FSourceLines));
        }
        FPreviewLineSource = std::move(lines);
    }
    return FPreviewLineSource;
}

bool TFormattingRun::HasPreviewLines() const {
    return FPreview && !FPreview->IsEmpty();
}

QString TFormattingRun::SourceText() const {
    return FSourceLines.Joined(u'\n');
}

QString TFormattingRun::TemplateText() const {
    return FTemplateLines.Joined(u'\n');
}

QString TFormattingRun::PreviewText() const {
    QByteArray utf8;
    utf8.reserve(FSourceLines.Bytes().size());
    bool first = true;
    ForEachLineOf(FPreview.get(), [&](QUtf8StringView line) {
        if (!first)
            utf8 += '\n';
        utf8.append(line.data(), line.size());
        first = false;
    });
    return Utf8ToString(QUtf8StringView(utf8));
}

void TFormattingRun::SetSourceLines(TTextLines lines) {
    if (lines == FSourceLines) {
        // The same lines may come from bytes read otherwise.
        FSourceLines.SetReadAs(lines.ReadAs());
        return;
    }
    FSourceLines = std::move(lines);
    FSourceList.reset();
    FSourceLineSource.reset();
    Notify(rfSourceLines);
    // A preview of other lines is nothing to save any more.
    SetPreview(nullptr);
}

void TFormattingRun::SetTemplateLines(TTextLines lines) {
    if (lines == FTemplateLines)
        return;
    FTemplateLines = std::move(lines);
    FTemplateList.reset();
    FTemplateLineSource.reset();
    Notify(rfTemplateLines);
}

// The new preview is kept even when it gives the same lines: it views the
// source text now held, the old one may view a text dropped since.
void TFormattingRun::SetPreview(std::shared_ptr<const TPreview> preview) {
    // Once its lines were indexed, a run lets the old preview go before it
    // makes the new one: they tell what it gave.
    const bool same = FPreviewLineSource ? SameOutput(preview.get(), *FPreviewLineSource)
                                         : SameOutput(preview.get(), FPreview.get());
    FPreview = std::move(preview);
    if (same)
        return;
    FPreviewList.reset();
    FPreviewLineSource.reset();
    Notify(rfPreviewLines);
}

bool TFormattingRun::NeedsTemplate() const {
    return FormatSettings().NeedsTemplate();
}

TIniFormatSettings TFormattingRun::FormatSettings() const {
    return {FSettings.SectionMode, FSettings.ItemMode, FSettings.Continuations,
            FSettings.SortWorkers};
}

void TFormattingRun::SetSrcFile(const QString& value) {
    SetSrcFileName(value);
    LoadSourceLines(value);
}

// Lines that cannot be read leave no lines, and no preview made of others.
void TFormattingRun::LoadSourceLines(const QString& fileName) {
    FSourceLinesFile = fileName;
    FSourceRead = false;
    try {
        SetSourceLines(LoadTextLinesHeld(fileName, FDestination.get()));
        FSourceRead = true;
    } catch (...) {
        SetSourceLines(TTextLines());
        SetPreview(nullptr);
        throw;
    }
}

void TFormattingRun::SetSrcFileName(const QString& value) {
    if (value == FSrcFileName)
        return;
    FSrcFileName = value;
    Notify(rfSrcFileName);
}

void TFormattingRun::SetSource(const QString& name, TTextLines lines) {
    SetSrcFileName(name);
    SetSourceLines(std::move(lines));
    FSourceLinesFile = name;
    FSourceRead = true;
}

void TFormattingRun::SetTemplate(const QString& value) {
    if (value == FSettings.TemplateFile)
        return;
    FSettings.TemplateFile = value;
    Notify(rfTemplateFileName);
}

void TFormattingRun::SetSettings(const TFormatSettings& settings) {
    const TFormatSettings before = std::exchange(FSettings, settings);
    if (settings.TemplateFile != before.TemplateFile)
        Notify(rfTemplateFileName);
    if (settings.SectionMode != before.SectionMode)
        Notify(rfSectionMode);
    if (settings.ItemMode != before.ItemMode)
        Notify(rfItemMode);
}

TFormatSettings TFormattingRun::Settings() const {
    return FSettings;
}

void TFormattingRun::SetSortSections(int idx) {
    ChangeModes(ModeOf(idx), FSettings.ItemMode, rfSectionMode);
}

void TFormattingRun::SetSortItems(int idx) {
    ChangeModes(FSettings.SectionMode, ModeOf(idx), rfItemMode);
}

void TFormattingRun::ChangeModes(TIniSortMode sections, TIniSortMode items, TRunField changed) {
    if (sections == FSettings.SectionMode && items == FSettings.ItemMode)
        return;
    FSettings.SectionMode = sections;
    FSettings.ItemMode = items;
    Notify(changed);
    ComputePreview();
}

void TFormattingRun::SetContinuations(TContinuations value) {
    if (value == FSettings.Continuations)
        return;
    FSettings.Continuations = value;
    ComputePreview();
}

void TFormattingRun::LeavePreviewToProcessEnd() {
    // A reference that is never dropped keeps the preview to the end.
    if (!LeakCheckedBuild && FPreview)
        static_cast<void>(new std::shared_ptr<const TPreview>(std::move(FPreview)));
    FPreview.reset();
    FPreviewList.reset();
    FPreviewLineSource.reset();
}

bool TFormattingRun::Execute(const QString& value) {
    if (!ComputePreview())
        return false;
    SavePreviewTo(value);
    return true;
}

TLineBreak TFormattingRun::OutputLineBreak() const {
    switch (FSettings.LineBreaks) {
    case lbmLf:
        return TLineBreak::Lf;
    case lbmSource:
        return FirstLineBreakOf(FSourceLines.View());
    case lbmCrLf:
        break;
    }
    return TLineBreak::CrLf;
}

// The comments of a parsed text hold their lines joined by CR LF only, so
// the output's pieces give the bytes of the preview's lines. They are written
// as the source was last read.
void TFormattingRun::SavePreviewTo(const QString& fileName) const {
    if (FDestination && FDestination->FullPath() == QFileInfo(fileName).absoluteFilePath())
        SaveLinesToFileFrom(PreviewWriter(), *FDestination, FSourceLines.ReadAs(),
                            OutputLineBreak());
    else
        SaveLinesToFileFrom(PreviewWriter(), fileName, FSourceLines.ReadAs(), OutputLineBreak());
}

void TFormattingRun::HoldDestination(const QString& fileName) {
    FDestination = std::make_unique<const THeldFile>(QFileInfo(fileName).absoluteFilePath());
}

QByteArray TFormattingRun::PreviewBytes() const {
    return EncodeLinesForFileFrom(PreviewWriter(), FSourceLines.ReadAs(), OutputLineBreak());
}

void TFormattingRun::EncodePreviewInto(TByteSink& sink) const {
    EncodeLinesInto(PreviewWriter(), sink, FSourceLines.ReadAs(), OutputLineBreak());
}

namespace {

// Takes no bytes; counts how often the encoding began again.
class TRestartCounter final : public TByteSink {
public:
    void Take(QByteArrayView /*bytes*/) override {}
    void Restart() override { ++Restarts; }
    int Restarts = 0;
};

// Hands sink the bytes of the encoding's last attempt only: the attempts
// before it, which began again, are known from a first pass and dropped.
class TLastAttemptOnly final : public TByteSink {
public:
    TLastAttemptOnly(TByteSink& sink, int attemptsBefore)
        : FSink(sink)
        , FAttemptsBefore(attemptsBefore) {}
    void Take(QByteArrayView bytes) override {
        if (FAttemptsBefore == 0)
            FSink.Take(bytes);
    }
    void Restart() override {
        if (FAttemptsBefore == 0)
            return FSink.Restart();
        --FAttemptsBefore;
    }

private:
    TByteSink& FSink;
    int FAttemptsBefore;
};

} // namespace

void TFormattingRun::EncodeCheckedPreviewInto(TByteSink& sink) const {
    // A first pass checks; read as Windows-1252, another finds out whether
    // that does for the output. The last, the same encoding, goes to sink.
    if (FSettings.CheckOutput && !OutputHoldsSource(UncheckedPreviewWriter(), ExpectedPrint()))
        RaiseCheckFailed();
    int restarts = 0;
    if (FSourceLines.ReadAs() == teAnsi) {
        TRestartCounter firstPass;
        EncodeLinesInto(UncheckedPreviewWriter(), firstPass, teAnsi, OutputLineBreak());
        restarts = firstPass.Restarts;
    }
    TLastAttemptOnly lastAttempt(sink, restarts);
    EncodeLinesInto(UncheckedPreviewWriter(), lastAttempt, FSourceLines.ReadAs(),
                    OutputLineBreak());
}

TLineWriter TFormattingRun::UncheckedPreviewWriter() const {
    return [this](TLineSink& sink) {
        if (FPreview)
            FPreview->WriteTo(sink);
    };
}

TLineWriter TFormattingRun::PreviewWriter() const {
    TLineWriter write = UncheckedPreviewWriter();
    if (!FSettings.CheckOutput)
        return write;
    return CheckedWriter(std::move(write), ExpectedPrint(), [this] { RaiseCheckFailed(); });
}

TSourcePrint TFormattingRun::ExpectedPrint() const {
    const TOutputOrder order = OutputOrderOf(FSettings.SectionMode, FSettings.ItemMode);
    const std::optional<TSourcePrint>* early = FPreview ? &FPreview->SourcePrint() : nullptr;
    return early && *early && (*early)->IsOf(FSourceLines, order, FSettings.Continuations)
               ? **early
               : TSourcePrint(FSourceLines, order, FSettings.Continuations);
}

void TFormattingRun::RaiseCheckFailed() const {
    throw EOutputCheckFailed(
        Format(Translate(QStringLiteral(
                   "The formatted output of \"%s\" does not hold what the file holds (an "
                   "entry was lost, moved or changed): nothing was written. This is a fault "
                   "of the program; please report it.")),
               {QFileInfo(FSourceLinesFile).absoluteFilePath()}));
}

bool TFormattingRun::LoadSourceAndPreview(const QString& fileName) {
    LoadSourceLines(fileName);
    return ComputePreview();
}

bool TFormattingRun::ComputePreview() {
    try {
        return RunComputePreview();
    } catch (...) {
        // The old preview belongs to other inputs: nothing is left to save.
        SetPreview(nullptr);
        throw;
    }
}

bool TFormattingRun::RunComputePreview() {
    // A run that may use threads reads its source for the check of the output
    // beside the parse and the sort (a text that fails to parse reads as well).
    std::optional<TSourcePrint> sourcePrint;
    if (FSettings.CheckOutput && FSettings.SortWorkers > 1)
        sourcePrint.emplace(FSourceLines, OutputOrderOf(FSettings.SectionMode, FSettings.ItemMode),
                            FSettings.Continuations);
    // Read whatever the modes, so a template that cannot be read always fails.
    SetTemplateLines(FSettings.TemplateFile.isEmpty()
                         ? TTextLines()
                         : LoadTextLinesFromFile(FSettings.TemplateFile));
    if (NeedsTemplate() && FSettings.TemplateFile.isEmpty()) {
        SetPreview(nullptr);
        return false;
    }
    // The lines shown tell whether the new preview differs: the old one's
    // entries go before the new ones are made.
    if (FPreviewLineSource)
        FPreview.reset();
    // A failure names the file of the text read when it came.
    TIniText reading = TIniText::Source;
    const auto failing = [&]() -> std::pair<const QString&, const TTextLines&> {
        if (reading == TIniText::Template)
            return {FSettings.TemplateFile, FTemplateLines};
        return {FSourceLinesFile, FSourceLines};
    };
    std::optional<TIniFormatted> formatted;
    ParseLinesOf(failing, [&] {
        formatted.emplace(FormatIni(FSourceLines, FTemplateLines, FormatSettings(), &reading));
    });
    auto preview = std::make_unique<TPreview>(std::move(*formatted));
    preview->KeepSourcePrint(std::move(sourcePrint));
    SetPreview(std::move(preview));
    return true;
}
