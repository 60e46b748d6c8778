/*
 * Builds filter strings for file dialogs and runs the open and save dialogs with them. The builder
 * collects entries in order and writes them out as descriptions and masks separated by "|";
 * QtNameFilters splits such a string again into the form Qt takes. Both dialog calls share one
 * routine that sets up the mode, preselects the given file name and writes the choice back on
 * success. The dialog class adds its own check that the target folder of a save exists.
 */
#include "libs/jxkit/src/u_jxDialogUtils.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/Format.h"
#include "platform/toolkit/ModalDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Shared by the code that writes filters and the code that splits them. A description or mask
// containing it would shift all pairs that follow.
const QString FilterSeparator = QStringLiteral("|");

void AppendEntry(QString& filter, const QString& description, const QString& mask) {
    if (!filter.isEmpty())
        filter += FilterSeparator;
    filter += description + FilterSeparator + mask;
}

// Directory and name of a file name, split at the last "/"; the directory
// loses its trailing "/" unless it is the root.
std::pair<QString, QString> SplitFileName(const QString& fileName) {
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), fileName};
    // "/home/a.txt" splits into "/home" and "a.txt", while "/a.txt" gives "/" because cutting the
    // slash would leave no directory. A doubled slash is kept too: "//a.txt" gives "//". A bare
    // "a.txt" has an empty directory.
    const bool keepSlash = slash == 0 || fileName.at(slash - 1) == QLatin1Char('/');
    return {fileName.left(keepSlash ? slash + 1 : slash), fileName.mid(slash + 1)};
}

enum class TDialogKind { Open, Save };

// The common file dialog whose save mode, like its open mode, takes only a
// name in a folder that exists: Qt's own would take any and leave the
// failure to the save. The dialog stays open and says why.
class TjxFileDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        // Open mode is left to Qt, whose ExistingFile mode already asks for an existing file.
        if (acceptMode() == AcceptSave && !files.isEmpty()) {
            const QFileInfo chosen(files.constFirst());
            // A name that is itself an existing folder is passed on to Qt. For "/nowhere/a.txt"
            // the parent "/nowhere" is tested; if it is missing, returning without the inherited
            // accept keeps the dialog open.
            if (!chosen.isDir() && !chosen.dir().exists())
                return RefuseMissingFolder(chosen.absolutePath());
        }
        QFileDialog::accept();
    }

private:
    void RefuseMissingFolder(const QString& folder) {
        QMessageBox box(
            QMessageBox::Warning, windowTitle(),
            Format(TranslateLibText(QStringLiteral("The folder \"%s\" does not exist.")),
                   {QDir::toNativeSeparators(folder)}),
            QMessageBox::Ok, this);
        // A folder name may contain characters that look like markup; plain text shows them as
        // they are.
        box.setTextFormat(Qt::PlainText);
        ShowModal(&box);
    }
};

bool ExecuteFileDialog(TDialogKind kind, QWidget* owner, const QString& title,
                       const QString& filter, QString& filename) {
    TjxFileDialog dialog(owner, title);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(QtNameFilters(filter));
    if (kind == TDialogKind::Open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        // Qt asks before overwriting unless told not to.
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    }
    dialog.setSizeGripEnabled(true);
    const auto [directory, name] = SplitFileName(filename);
    if (!directory.isEmpty())
        dialog.setDirectory(directory);
    // The directory is set before this, because a bare name is looked for in the dialog's current
    // directory.
    dialog.selectFile(name);
    // The default extension "*" means no particular one; Qt would append it
    // literally and save "name.*".
    dialog.setDefaultSuffix(QString());
    // The test for an empty selection protects constFirst below, which needs at least one element.
    // Up to here filename has not been changed.
    if (ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    filename = dialog.selectedFiles().constFirst();
    return true;
}

} // namespace

// With addMaskToDesc, "Text files" and "*.TXT" give the description "Text files (*.TXT)"; the mask
// itself is stored unchanged either way.
TFileFilter::TFileFilter(const QString& description, const QString& mask, bool addMaskToDesc)
    : FDescription(addMaskToDesc ? description + QStringLiteral(" (") + mask + QLatin1Char(')')
                                 : description)
    , FMask(mask) {}

TjxFileFilterBuilder::TjxFileFilterBuilder(bool includeAllFiles, const QString& allSupported)
    : FIncludeAllFiles(includeAllFiles)
    , FAllSupported(allSupported) {}

IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddFilter(const QString& description,
                                                           const QString& mask,
                                                           bool addMaskToDesc) {
    FFilters.Add(std::make_unique<TFileFilter>(description, mask, addMaskToDesc));
    // Needs an object already owned by a shared_ptr, as CreateFileFilterBuilder makes it;
    // otherwise shared_from_this throws std::bad_weak_ptr.
    return shared_from_this();
}

IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddFilterFmt(const QString& descriptionFmt,
                                                              const QString& maskFmt,
                                                              const std::vector<FormatArg>& args) {
    // Both formats receive the whole argument list: "%s files" and "*.%s" with "txt" give "txt
    // files (*.txt)" and "*.txt".
    return AddFilter(Format(descriptionFmt, args), Format(maskFmt, args), true);
}

IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddType(const char* description,
                                                         const char* mask) {
    // The English description is the key for the translation, so rewording one in the methods
    // below also changes what is looked up. Masks are not translated.
    return AddFilter(Translate(QString::fromUtf8(description)), QString::fromUtf8(mask), true);
}

IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddAvi() {
    return AddType("AVI files", "*.AVI");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddBmp() {
    return AddType("Bitmap Files", "*.BMP");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddCsv() {
    return AddType("Comma-separated values", "*.CSV");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddDbf() {
    return AddType("DBase tables", "*.DBF");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddEmf() {
    return AddType("Windows Enhanced Metafile", "*.EMF");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddExe() {
    return AddType("Executable Files", "*.EXE");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddGif() {
    return AddType("GIF Image", "*.GIF");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddHtml() {
    return AddType("Hypertext Markup Language", "*.html");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddIni() {
    return AddType("INI files", "*.INI");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddJpg() {
    return AddType("JPEG Files", "*.jpg;*.jpeg");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddLog() {
    return AddType("Log files", "*.LOG");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddMdb() {
    return AddType("Microsoft Access Databases", "*.mdb");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddOdt() {
    return AddType("Open Document Text", "*.ODT");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddOds() {
    return AddType("Open Document Spreadsheet", "*.ODS");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddPdf() {
    return AddType("Portable Document Format", "*.PDF");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddPicture() {
    // The results of the first two calls can be dropped, since each call returns this same
    // builder.
    AddType("Picture files", "*.bmp;*.jpg;*.jpeg");
    AddBmp();
    return AddJpg();
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddRtf() {
    return AddType("Rich Text Format", "*.RTF");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddTif() {
    return AddType("Tagged Image File Format", "*.TIF;*.TIFF");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddTxt() {
    return AddType("Text files", "*.TXT");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddXml() {
    return AddType("Extensible Markup Language", "*.XML");
}
IjxFileFilterBuilder::TRef TjxFileFilterBuilder::AddXls() {
    return AddType("Microsoft Excel File Format", "*.XLS");
}

// Untranslated, with "All" as the joined description, AddTxt, AddLog and the all-files entry, the
// result is "All|*.TXT;*.LOG|Text files (*.TXT)|*.TXT|Log files (*.LOG)|*.LOG|all files (*)|*".
// The "*" is not among the joined masks, or the first entry would match every file.
QString TjxFileFilterBuilder::Value() const {
    QString result;
    if (!FAllSupported.isEmpty()) {
        QStringList masks;
        // Masks are joined as they stand, so one that several entries name is repeated.
        for (const TFileFilter* filter : FFilters)
            masks.append(filter->Mask());
        AppendEntry(result, FAllSupported, masks.join(QLatin1Char(';')));
    }
    for (const TFileFilter* filter : FFilters)
        AppendEntry(result, filter->Description(), filter->Mask());
    // "*": on Linux many files have no dot in their name.
    if (FIncludeAllFiles)
        AppendEntry(result, Translate(QStringLiteral("all files")) + QStringLiteral(" (*)"),
                    QStringLiteral("*"));
    return result;
}

IjxFileFilterBuilder::TRef CreateFileFilterBuilder(bool includeAllFiles,
                                                   const QString& allSupported) {
    // make_shared provides the shared ownership that the chaining calls rely on.
    return std::make_shared<TjxFileFilterBuilder>(includeAllFiles, allSupported);
}

bool ExecuteOpenDialog(QWidget* owner, const QString& title, const QString& filter,
                       QString& filename) {
    return ExecuteFileDialog(TDialogKind::Open, owner, title, filter, filename);
}

bool ExecuteSaveDialog(QWidget* owner, const QString& title, const QString& filter,
                       QString& filename) {
    return ExecuteFileDialog(TDialogKind::Save, owner, title, filter, filename);
}

QStringList QtNameFilters(const QString& filter) {
    QStringList result;
    // Splitting an empty string yields one empty part, which would become a nameless filter.
    if (filter.isEmpty())
        return result;
    const QStringList parts = filter.split(FilterSeparator);
    // Each step takes a pair: the description at i and its mask at i + 1.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        // value() gives an empty string when the last description has no mask, where at() would
        // run past the end. "JPEG Files|*.jpg;*.jpeg" becomes "JPEG Files (*.jpg *.jpeg)"; empty
        // patterns, as from a trailing ";", are dropped.
        const QString patterns =
            parts.value(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts).join(QLatin1Char(' '));
        result.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return result;
}
