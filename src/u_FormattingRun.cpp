#include "src/u_FormattingRun.h"

#include "libs/jxkit/DovUvavOdovaveva/u_jxDovUvavOdovaveva.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TextFile.h"

#include <QFileInfo>

#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const UnitName = "w_DovUvavOdovaveva";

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

// The formatter's output as lines of text: a comment block holds its lines
// joined by CR LF.
QStringList TextLines(const QStringList& output) {
    QStringList lines;
    lines.reserve(output.size());
    for (const QString& line : output) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            lines.append(SplitLines(line));
        else
            lines.append(line);
    }
    return lines;
}

// A section name and how often it occurs, counting names that match.
struct TNameCount {
    QString Name;
    int Count;
};

std::vector<TNameCount> CountMatchingNames(const QStringList& names) {
    std::vector<TNameCount> counts;
    QHash<QString, std::size_t> indexByKey;
    for (const QString& name : names) {
        const QString key = LowerCaseAscii(name);
        const auto it = indexByKey.constFind(key);
        if (it == indexByKey.constEnd()) {
            indexByKey.insert(key, counts.size());
            counts.push_back({name, 1});
        } else {
            ++counts[*it].Count;
        }
    }
    return counts;
}

// 1-based number of the first header line that does not end in "]": the line
// at which a parse of the lines stops. 0 when there is none.
int MalformedHeaderLine(const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).startsWith(QLatin1Char('[')) && !lines.at(i).endsWith(QLatin1Char(']')))
            return int(i + 1);
    }
    return 0;
}

// Runs parse, which parses the lines of fileName; the assertion failure of a
// malformed header is raised again as EAssertionInFile, with the same message.
template <typename TParse>
void ParseLinesOf(const QString& fileName, const QStringList& lines, TParse parse) {
    try {
        parse();
    } catch (const EAssertionFailed& e) {
        const int line = MalformedHeaderLine(lines);
        if (fileName.isEmpty() || line == 0)
            throw;
        throw EAssertionInFile(e.Message(), QFileInfo(fileName).absoluteFilePath(), line);
    }
}

} // namespace

TFormattingRun::TFormattingRun() = default;

TFormattingRun::~TFormattingRun() = default;

void TFormattingRun::Notify(TRunField field) {
    if (FOnChange)
        FOnChange(field);
}

void TFormattingRun::SetSourceLines(QStringList lines) {
    if (lines == FSourceLines)
        return;
    FSourceLines = std::move(lines);
    Notify(rfSourceLines);
}

void TFormattingRun::SetTemplateLines(QStringList lines) {
    if (lines == FTemplateLines)
        return;
    FTemplateLines = std::move(lines);
    Notify(rfTemplateLines);
}

void TFormattingRun::SetPreviewLines(QStringList lines) {
    if (lines == FPreviewLines)
        return;
    FPreviewLines = std::move(lines);
    Notify(rfPreviewLines);
}

void TFormattingRun::SetSrcFile(const QString& value) {
    SetSrcFileName(value);
    SetSourceLines(LoadLinesFromFile(value));
    FSourceLinesFile = value;
}

void TFormattingRun::SetSrcFileName(const QString& value) {
    if (value == FSrcFileName)
        return;
    FSrcFileName = value;
    Notify(rfSrcFileName);
}

void TFormattingRun::SetTemplate(const QString& value) {
    if (value == FTemplateFileName)
        return;
    FTemplateFileName = value;
    Notify(rfTemplateFileName);
}

void TFormattingRun::SetSortSections(int idx) {
    const TIniSortMode mode = ModeOf(idx);
    if (mode == FSectionMode)
        return;
    FSectionMode = mode;
    Notify(rfSectionMode);
    ComputePreview();
}

void TFormattingRun::SetSortItems(int idx) {
    const TIniSortMode mode = ModeOf(idx);
    if (mode == FItemMode)
        return;
    FItemMode = mode;
    Notify(rfItemMode);
    ComputePreview();
}

bool TFormattingRun::Execute(const QString& value) {
    if (!ComputePreview())
        return false;
    SaveLinesToFile(FPreviewLines, value);
    return true;
}

bool TFormattingRun::LoadSourceAndPreview(const QString& fileName) {
    SetSourceLines(LoadLinesFromFile(fileName));
    FSourceLinesFile = fileName;
    return ComputePreview();
}

bool TFormattingRun::ComputePreview() {
    // Read whatever the modes, so a template that cannot be read always fails.
    SetTemplateLines(FTemplateFileName.isEmpty() ? QStringList()
                                                 : LoadLinesFromFile(FTemplateFileName));
    std::unique_ptr<TDovUvavOdovaveva> templ;
    if (FSectionMode == ismTemplate || FItemMode == ismTemplate) {
        if (FTemplateFileName.isEmpty()) {
            SetPreviewLines(QStringList());
            return false;
        }
        templ = std::make_unique<TDovUvavOdovaveva>();
        // The template's lines were read a moment ago: they tell the line.
        ParseLinesOf(FTemplateFileName, FTemplateLines,
                     [&] { templ->LoadFrom(FTemplateFileName); });
    }
    TDovUvavOdovaveva source;
    ParseLinesOf(FSourceLinesFile, FSourceLines, [&] { source.Assign(FSourceLines); });
    SortSections(source, templ.get());
    SortItems(source, templ.get());
    QStringList output;
    source.AssignTo(output);
    SetPreviewLines(TextLines(output));
    return true;
}

void TFormattingRun::SortSections(TDovUvavOdovaveva& source, const TDovUvavOdovaveva* templ) const {
    if (FSectionMode == ismAlpha) {
        source.SortSections();
    } else if (FSectionMode == ismTemplate) {
        Assert(templ != nullptr, QStringLiteral("Assertion failure"), UnitName, 221);
        QStringList names;
        templ->AssignSectionsTo(names);
        source.SortSections(names);
    }
}

void TFormattingRun::SortItems(TDovUvavOdovaveva& source, const TDovUvavOdovaveva* templ) const {
    if (FItemMode == ismUnsorted)
        return;
    if (FItemMode == ismTemplate)
        Assert(templ != nullptr, QStringLiteral("Assertion failure"), UnitName, 239);
    QStringList names;
    source.AssignSectionsTo(names);
    // Every occurrence of a name sorts all sections of that name once more;
    // the matching names are taken together and sorted that many times.
    for (const TNameCount& name : CountMatchingNames(names)) {
        QStringList itemNames;
        if (FItemMode == ismTemplate)
            templ->AssignItemsTo(name.Name, itemNames);
        source.SortItemsRepeatedly(name.Name, itemNames, name.Count);
    }
}
