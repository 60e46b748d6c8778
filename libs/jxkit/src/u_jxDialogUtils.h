#pragma once

#include "libs/jxkit/src/u_jxListTemplate.h"
#include "platform/rtl/Format.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

// One entry of a file-dialog filter: what the file-type box shows and one or
// more wildcard patterns separated by ";".
class TFileFilter final {
public:
    // With addMaskToDesc the description becomes "<description> (<mask>)".
    TFileFilter(const QString& description, const QString& mask, bool addMaskToDesc);

    const QString& Description() const { return FDescription; }
    const QString& Mask() const { return FMask; }

private:
    QString FDescription;
    QString FMask;
};

using TFileFilterList = TjxObjectList<TFileFilter>;

// Builds the filter string of the open and save dialogs: descriptions and masks
// alternating, separated by "|". Every operation but Value appends and returns
// the same builder, so calls chain.
class IjxFileFilterBuilder {
public:
    using TRef = std::shared_ptr<IjxFileFilterBuilder>;

    virtual ~IjxFileFilterBuilder() = default;

    virtual TRef AddFilter(const QString& description, const QString& mask, bool addMaskToDesc) = 0;
    // Both texts are formatted with the same arguments; the mask is always appended.
    virtual TRef AddFilterFmt(const QString& descriptionFmt, const QString& maskFmt,
                              const std::vector<FormatArg>& args) = 0;
    virtual TRef AddAvi() = 0;
    virtual TRef AddBmp() = 0;
    virtual TRef AddCsv() = 0;
    virtual TRef AddDbf() = 0;
    virtual TRef AddEmf() = 0;
    virtual TRef AddExe() = 0;
    virtual TRef AddGif() = 0;
    virtual TRef AddHtml() = 0;
    virtual TRef AddIni() = 0;
    virtual TRef AddJpg() = 0;
    virtual TRef AddLog() = 0;
    virtual TRef AddMdb() = 0;
    virtual TRef AddOdt() = 0;
    virtual TRef AddOds() = 0;
    virtual TRef AddPdf() = 0;
    // Adds three entries: picture files, then bitmap files, then JPEG files.
    virtual TRef AddPicture() = 0;
    virtual TRef AddRtf() = 0;
    virtual TRef AddTif() = 0;
    virtual TRef AddTxt() = 0;
    virtual TRef AddXml() = 0;
    virtual TRef AddXls() = 0;
    // The filter string; the builder is left as it is.
    virtual QString Value() const = 0;
};

// Held only through IjxFileFilterBuilder references (create it with
// CreateFileFilterBuilder); it dies with the last one.
class TjxFileFilterBuilder final : public IjxFileFilterBuilder,
                                   public std::enable_shared_from_this<TjxFileFilterBuilder> {
public:
    // includeAllFiles: the filter ends with the all-files entry. allSupported:
    // description of a first entry that joins the masks of all others; empty
    // means no such entry.
    TjxFileFilterBuilder(bool includeAllFiles, const QString& allSupported);

    TRef AddFilter(const QString& description, const QString& mask, bool addMaskToDesc) override;
    TRef AddFilterFmt(const QString& descriptionFmt, const QString& maskFmt,
                      const std::vector<FormatArg>& args) override;
    TRef AddAvi() override;
    TRef AddBmp() override;
    TRef AddCsv() override;
    TRef AddDbf() override;
    TRef AddEmf() override;
    TRef AddExe() override;
    TRef AddGif() override;
    TRef AddHtml() override;
    TRef AddIni() override;
    TRef AddJpg() override;
    TRef AddLog() override;
    TRef AddMdb() override;
    TRef AddOdt() override;
    TRef AddOds() override;
    TRef AddPdf() override;
    TRef AddPicture() override;
    TRef AddRtf() override;
    TRef AddTif() override;
    TRef AddTxt() override;
    TRef AddXml() override;
    TRef AddXls() override;
    QString Value() const override;

private:
    // A file type: its description is translated and the mask appended.
    TRef AddType(const char* description, const char* mask);

    TFileFilterList FFilters;
    bool FIncludeAllFiles;
    QString FAllSupported;
};

IjxFileFilterBuilder::TRef CreateFileFilterBuilder(bool includeAllFiles,
                                                   const QString& allSupported);

// The common open and save dialogs in one call each. The dialog starts in the
// folder of filename with its name filled in; true when the user confirmed,
// and filename is then the chosen file's full path. Cancelled, filename stays.
// Open: the file must exist. Save: overwriting an existing file is confirmed first.
bool ExecuteOpenDialog(QWidget* owner, const QString& title, const QString& filter,
                       QString& filename);
bool ExecuteSaveDialog(QWidget* owner, const QString& title, const QString& filter,
                       QString& filename);

// The dialog filter as Qt's name filters: one "<description> (<patterns>)" per
// entry; the dialogs hide the added patterns, so they show the description as given.
QStringList QtNameFilters(const QString& filter);
