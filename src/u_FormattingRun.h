#pragma once

#include "libs/jxkit/DovUvavOdovaveva/u_jxContinuations.h"
#include "libs/jxkit/DovUvavOdovaveva/u_jxIniFormatting.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/LineSource.h"
#include "platform/rtl/TextFile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class THeldFile;
class TSourcePrint;

// An assertion failure raised while the lines of a file were parsed (a header
// line that does not end in "]"), together with the file and the line it
// stood in. Message and class name stay those of the assertion; whoever
// reports it to a user can add the place.
class EAssertionInFile final : public EAssertionFailed {
public:
    EAssertionInFile(const QString& message, const QString& fileName, int line)
        : EAssertionFailed(message)
        , FFileName(fileName)
        , FLine(line) {}

    // Full path of the file.
    const QString& FileName() const { return FFileName; }
    // 1-based number of the line in the file.
    int Line() const { return FLine; }

private:
    QString FFileName;
    int FLine;
};

// The preview, read back before it was written, did not hold what its
// source holds: nothing was written.
JX_DECLARE_EXCEPTION(EOutputCheckFailed, Exception)

// The line break written after every line of the preview.
enum TLineBreakMode : int {
    lbmCrLf,   // CR LF
    lbmLf,     // LF
    lbmSource, // that of the source: LF when its first break is LF, else CR LF
};

// What a source is formatted and written with, set on a run all at once.
struct TFormatSettings {
    QString TemplateFile; // empty: none
    TIniSortMode SectionMode = ismAlpha;
    TIniSortMode ItemMode = ismAlpha;
    TLineBreakMode LineBreaks = lbmCrLf;
    TContinuations Continuations = TContinuations::Indent;
    // Whether the output is read back before it is written (off with --fast).
    bool CheckOutput = true;
    // The item lists of a large source may be sorted on up to this many threads.
    int SortWorkers = 1;
    // The name standard input goes by in messages and in what --check and
    // --diff print; empty: StandardInputName(), or "-" in that output.
    QString StandardInputName;

    bool operator==(const TFormatSettings&) const = default;
};

// The break lbmSource takes for a text as read: LF when its first line break
// is a lone LF; CR LF when it is CR LF or CR, or when there is none.
TLineBreak FirstLineBreakOf(QUtf8StringView text);

// The message of a malformed header as a user reads it: the assertion's text,
// the file and the line. The batch message and the window's failure box both
// show it.
QString MessageWithPlace(const EAssertionInFile& failure);

// A part of the formatting state, named when it changes.
enum TRunField : int {
    rfSrcFileName,
    rfSourceLines,
    rfTemplateFileName,
    rfTemplateLines,
    rfPreviewLines,
    rfSectionMode,
    rfItemMode,
};

// The formatting state of the main window and the run that turns the source
// lines into the preview, by the two sort modes and the template file. Lines
// are loaded and saved by the text-file rules. Failures propagate to the
// caller. A preview always belongs to the source lines and the modes held: a
// run that fails empties it, and a source that cannot be loaded empties the
// source lines and the preview, so nothing made from another file is left to save.
//
// The source and template lines are kept as their files' texts, and the
// preview as the sorted formatter that made it (its entries view the source
// text); the lists of strings are made only when asked for.
class TFormattingRun final {
public:
    // Told about every part of the state that took a new value, right after it
    // changed, so a window can show the state without asking after each call.
    using TChangeHandler = std::function<void(TRunField field)>;

    TFormattingRun();
    ~TFormattingRun();

    void SetOnChange(TChangeHandler handler) { FOnChange = std::move(handler); }

    const QString& SrcFileName() const { return FSrcFileName; }
    const QStringList& SourceLines() const;
    // The file the source lines were last read from (or failed to be).
    const QString& SourceLinesFile() const { return FSourceLinesFile; }
    // The file the source lines held were read from; empty when none were
    // (nothing loaded yet, or the last load failed).
    QString LoadedSourceFile() const { return FSourceRead ? FSourceLinesFile : QString(); }
    bool HasSourceLines() const { return !FSourceLines.IsEmpty(); }
    const QString& TemplateFileName() const { return FSettings.TemplateFile; }
    // The template file's lines as last read, for display.
    const QStringList& TemplateLines() const;
    // The result of the last successful run, one string per line of text: a
    // comment of several lines is several strings here.
    const QStringList& PreviewLines() const;
    // The same lines joined by LF, as a text view shows them.
    QString SourceText() const;
    QString TemplateText() const;
    QString PreviewText() const;
    // The same lines for a view to read by index; made when first asked for
    // after they changed, and valid however long they are held.
    std::shared_ptr<const TLineSource> SourceLineSource() const;
    std::shared_ptr<const TLineSource> TemplateLineSource() const;
    std::shared_ptr<const TLineSource> PreviewLineSource() const;
    // Whether the preview has any line to save.
    bool HasPreviewLines() const;
    TIniSortMode SectionMode() const { return FSettings.SectionMode; }
    TIniSortMode ItemMode() const { return FSettings.ItemMode; }
    TLineBreakMode LineBreaks() const { return FSettings.LineBreaks; }
    TContinuations Continuations() const { return FSettings.Continuations; }
    // The break the preview is written with, for the source held now.
    TLineBreak OutputLineBreak() const;
    // How the source held was read, which its output is written as.
    TTextEncoding SourceReadAs() const { return FSourceLines.ReadAs(); }
    // The first line break of the source held (CR LF when it has none).
    TLineBreak SourceLineBreak() const { return FirstLineBreakOf(FSourceLines.View()); }

    // Sets the source name and loads its lines; does not run the formatting.
    void SetSrcFile(const QString& value);
    // Sets the source name alone, as typed into the window; loads nothing.
    void SetSrcFileName(const QString& value);
    // Sets the source name and lines read elsewhere (standard input); name
    // also names the source in errors. Does not run the formatting.
    void SetSource(const QString& name, TTextLines lines);
    // Sets the template name (empty: no template); loads nothing, runs nothing.
    void SetTemplate(const QString& value);
    // Takes every setting at once; like SetTemplate, loads and runs nothing.
    void SetSettings(const TFormatSettings& settings);
    // The settings held.
    TFormatSettings Settings() const;
    // 0 unsorted, 2 by template, any other value alphabetical. A change of the
    // mode runs ComputePreview at once; the mode already selected does nothing.
    void SetSortSections(int idx);
    void SetSortItems(int idx);
    // Runs ComputePreview and, when it gives a preview, writes it to the file
    // value. Returns the result of ComputePreview.
    bool Execute(const QString& value);
    // Writes the preview lines to the file fileName (an empty preview: an empty file).
    void SavePreviewTo(const QString& fileName) const;
    // The bytes SavePreviewTo writes.
    QByteArray PreviewBytes() const;
    // The same bytes handed to sink a piece at a time as they are made.
    void EncodePreviewInto(TByteSink& sink) const;
    // The same bytes, handed to sink only once the check of the output has
    // read the whole preview: a check that fails raises before any byte
    // reached sink. The preview is made again for each pass; it is never
    // held whole.
    void EncodeCheckedPreviewInto(TByteSink& sink) const;
    // For a run that writes its result to fileName: the file is held from now
    // on (THeldFile), so that the source, when it is that file, is read
    // through it and the save checks that it is still the file read, unchanged.
    void HoldDestination(const QString& fileName);
    // The destination held; none before HoldDestination.
    const THeldFile* HeldDestination() const { return FDestination.get(); }
    // How every saved line ends; takes effect at the next save.
    void SetLineBreaks(TLineBreakMode value) { FSettings.LineBreaks = value; }
    // How the source and the template read continuation lines. A change runs
    // ComputePreview at once, as a change of mode does.
    void SetContinuations(TContinuations value);
    // Whether the preview is read back before it is saved or handed out as
    // bytes, and must hold every entry of the source in an order the modes
    // allow; when it does not, EOutputCheckFailed is raised and nothing is
    // written. On at start.
    void SetCheckOutput(bool value) { FSettings.CheckOutput = value; }

    // Loads the source lines from fileName (without setting SrcFileName) and
    // runs ComputePreview.
    bool LoadSourceAndPreview(const QString& fileName);
    // Reads the template file (when named), sorts a parse of the source lines
    // by the two modes and makes the result the preview. Returns false, with an
    // empty preview, when a by-template mode is selected but no template is named.
    bool ComputePreview();

    // For a process about to end (a batch run after its save): the preview,
    // the largest part of the state, is let go without being taken apart
    // entry by entry, and the end of the process frees its memory in one
    // step. Builds that look for leaks take it apart as ever. The run has
    // no preview afterwards.
    void LeavePreviewToProcessEnd();

    class TPreview;

private:
    void Notify(TRunField field);
    void SetSourceLines(TTextLines lines);
    void SetTemplateLines(TTextLines lines);
    TLineWriter PreviewWriter() const;
    TLineWriter UncheckedPreviewWriter() const;
    // The print of the source the preview is checked against.
    TSourcePrint ExpectedPrint() const;
    [[noreturn]] void RaiseCheckFailed() const;

    void SetPreview(std::shared_ptr<const TPreview> preview);
    void LoadSourceLines(const QString& fileName);
    bool RunComputePreview();
    bool NeedsTemplate() const;
    TIniFormatSettings FormatSettings() const;
    void ChangeModes(TIniSortMode sections, TIniSortMode items, TRunField changed);

    QString FSrcFileName;
    TTextLines FSourceLines;
    // The file the source lines were read from (the source name may have been
    // typed since).
    QString FSourceLinesFile;
    bool FSourceRead = false;
    TTextLines FTemplateLines;
    // The output of the last successful run; none for an empty preview.
    // Shared with the line sources made of it.
    std::shared_ptr<const TPreview> FPreview;
    // The lines as lists of strings and as line sources, made when first asked for.
    mutable std::optional<QStringList> FSourceList;
    mutable std::optional<QStringList> FTemplateList;
    mutable std::optional<QStringList> FPreviewList;
    mutable std::shared_ptr<const TLineSource> FSourceLineSource;
    mutable std::shared_ptr<const TLineSource> FTemplateLineSource;
    // Views into the source text, or copies: the preview may go before it.
    mutable std::shared_ptr<const TLineViews> FPreviewLineSource;
    // The item lists of a large source are sorted on up to SortWorkers
    // threads, with the result of one; a run returns when all are done, so
    // whoever shows the state sees it only on its own thread.
    TFormatSettings FSettings;
    TChangeHandler FOnChange;
    std::unique_ptr<const THeldFile> FDestination;
};
