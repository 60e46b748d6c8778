#include "src/u_EditorConfig.h"

#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/rtl/AsciiCase.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <editorconfig/editorconfig.h>

#if defined(JX_SANITIZE)
// libeditorconfig 0.12 keeps what it read of a file it cannot parse; the
// leak checker is told that this memory is the library's, not the program's.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libeditorconfig.so\n";
}
// Quietly: standard error is the program's report.
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace {

const QString ConfigName = QStringLiteral(".editorconfig");
const QLatin1String OwnPrefix("ini_");

using TProperties = QList<QPair<QString, QString>>;

// The properties the library gives absoluteFile: names in lower case, the
// values of the properties it knows too. Raises for a file it cannot parse.
TProperties PropertiesOf(const QString& absoluteFile) {
    const editorconfig_handle handle = editorconfig_handle_init();
    if (!handle)
        throw EEditorConfig(Translate(QStringLiteral("Out of memory")));
    const int result = editorconfig_parse(QFile::encodeName(absoluteFile).constData(), handle);
    TProperties properties;
    QString error;
    if (result > 0)
        error = Format(Translate(QStringLiteral("Cannot read \"%s\": line %d is no section "
                                                "header, property or comment")),
                       {QFile::decodeName(editorconfig_handle_get_err_file(handle)), result});
    else if (result < 0)
        error = QString::fromUtf8(editorconfig_get_error_msg(result));
    for (int i = 0; result == 0 && i < editorconfig_handle_get_name_value_count(handle); ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        editorconfig_handle_get_name_value(handle, i, &name, &value);
        properties.append({QString::fromUtf8(name), QString::fromUtf8(value)});
    }
    editorconfig_handle_destroy(handle);
    if (!error.isEmpty())
        throw EEditorConfig(error);
    return properties;
}

// A section of an .editorconfig that sets a property to a value.
struct TOrigin {
    QString File;
    QString Section;
};

// One .editorconfig read as lines, enough to find which of its sections set
// a property: which sections match a file is left to the library.
struct TConfigText {
    QString File;
    bool Root = false;
    QList<QPair<QString, TProperties>> Sections; // in file order
};

TConfigText ReadConfigText(const QString& fileName) {
    TConfigText text{fileName, false, {}};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return text;
    for (const QByteArray& bytes : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(bytes).trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            text.Sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        qsizetype separator = line.indexOf(u'=');
        if (const qsizetype colon = line.indexOf(u':');
            colon >= 0 && (separator < 0 || colon < separator))
            separator = colon;
        if (separator < 0)
            continue;
        const QString name = LowerCaseAscii(line.left(separator).trimmed());
        const QString value = line.mid(separator + 1).trimmed();
        if (!text.Sections.isEmpty())
            text.Sections.last().second.append({name, value});
        else if (name == QLatin1String("root"))
            text.Root = LowerCaseAscii(value) == QLatin1String("true");
    }
    return text;
}

// The .editorconfig files that apply to absoluteFile, the nearest first.
QList<TConfigText> ConfigsAbove(const QString& absoluteFile) {
    QList<TConfigText> configs;
    QDir dir = QFileInfo(absoluteFile).absoluteDir();
    for (;;) {
        if (QFileInfo(dir.filePath(ConfigName)).isFile()) {
            configs.append(ReadConfigText(dir.filePath(ConfigName)));
            if (configs.last().Root)
                break;
        }
        if (!dir.cdUp())
            break;
    }
    return configs;
}

// Whether the library matches the section pattern of an .editorconfig in
// folder against absoluteFile: asked of a copy of the section alone in a
// folder of its own, at the same place relative to it.
bool SectionMatches(const QString& pattern, const QString& folder, const QString& absoluteFile) {
    const QTemporaryDir mirror;
    QFile config(QDir(mirror.path()).filePath(ConfigName));
    if (!mirror.isValid() || !config.open(QIODevice::WriteOnly))
        return false;
    config.write("root = true\n[" + pattern.toUtf8() + "]\nini_probe = 1\n");
    config.close();
    const QString relative = QDir(folder).relativeFilePath(absoluteFile);
    for (const auto& [name, value] : PropertiesOf(QDir(mirror.path()).filePath(relative))) {
        if (name == QLatin1String("ini_probe"))
            return true;
    }
    return false;
}

// Whether the library read value from written: as it stands, or without a
// comment behind it (" ; ..." or " # ...").
bool SameValue(const QString& written, const QString& value) {
    if (written.compare(value, Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression comment(QStringLiteral("\\s[;#].*$"));
    return QString(written).remove(comment).trimmed().compare(value, Qt::CaseInsensitive) == 0;
}

// The section that gave absoluteFile the property name with value: the
// nearest .editorconfig and in it the last section that sets it so. When
// several might, the library tells which matches.
TOrigin OriginOf(const QString& absoluteFile, const QString& name, const QString& value) {
    QList<TOrigin> candidates;
    for (const TConfigText& config : ConfigsAbove(absoluteFile)) {
        for (auto section = config.Sections.crbegin(); section != config.Sections.crend();
             ++section) {
            for (const auto& [written, writtenValue] : section->second) {
                if (written == name && SameValue(writtenValue, value)) {
                    candidates.append({config.File, section->first});
                    break;
                }
            }
        }
    }
    if (candidates.size() > 1) {
        for (const TOrigin& candidate : candidates) {
            if (SectionMatches(candidate.Section, QFileInfo(candidate.File).absolutePath(),
                               absoluteFile))
                return candidate;
        }
    }
    return candidates.isEmpty()
               ? TOrigin{QDir(QFileInfo(absoluteFile).absolutePath()).filePath(ConfigName),
                         QString()}
               : candidates.first();
}

[[noreturn]] void RaiseInvalidValue(const QString& absoluteFile, const QString& name,
                                    const QString& value, const QString& allowed) {
    const TOrigin origin = OriginOf(absoluteFile, name, value);
    throw EEditorConfig(
        Format(Translate(QStringLiteral("Invalid value \"%s\" for %s in section [%s] of \"%s\", "
                                        "must be one of %s")),
               {value, name, origin.Section, origin.File, allowed}));
}

TIniSortMode SortMode(const QString& absoluteFile, const QString& name, const QString& value) {
    if (const auto mode =
            ChoiceOf<TIniSortMode>(value, {{QLatin1StringView("no"), ismUnsorted},
                                           {QLatin1StringView("alpha"), ismAlpha},
                                           {QLatin1StringView("template"), ismTemplate}}))
        return *mode;
    RaiseInvalidValue(
        absoluteFile, name, value,
        QStringLiteral("\"no\", \"alpha\" %1 \"template\"").arg(Translate(QStringLiteral("or"))));
}

// The template named by value, relative to the .editorconfig that names it.
QString TemplatePath(const QString& absoluteFile, const QString& value) {
    if (value.isEmpty())
        RaiseInvalidValue(absoluteFile, QStringLiteral("ini_template"), value,
                          Translate(QStringLiteral("the path of a template file")));
    const TOrigin origin = OriginOf(absoluteFile, QStringLiteral("ini_template"), value);
    return QDir::cleanPath(QFileInfo(origin.File).absoluteDir().absoluteFilePath(value));
}

// The value for name, one of two in lower case.
QString OneOfTwo(const QString& absoluteFile, const QString& name, const QString& value,
                 QLatin1String first, QLatin1String second) {
    const QString folded = LowerCaseAscii(value);
    if (folded != first && folded != second)
        RaiseInvalidValue(
            absoluteFile, name, value,
            QStringLiteral("\"%1\" %2 \"%3\"").arg(first, Translate(QStringLiteral("or")), second));
    return folded;
}

bool IsUnset(const QString& value) {
    return LowerCaseAscii(value) == QLatin1String("unset");
}

} // namespace

TEditorConfigSettings EditorConfigFor(const QString& fileName) {
    const QString file = QFileInfo(fileName).absoluteFilePath();
    TEditorConfigSettings settings;
    for (const auto& [name, value] : PropertiesOf(file)) {
        if (IsUnset(value))
            continue;
        if (name == QLatin1String("end_of_line"))
            settings.LineBreaks = OneOfTwo(file, name, value, QLatin1String("lf"),
                                           QLatin1String("crlf")) == QLatin1String("lf")
                                      ? lbmLf
                                      : lbmCrLf;
        else if (name == QLatin1String("ini_sort_sections"))
            settings.SectionMode = SortMode(file, name, value);
        else if (name == QLatin1String("ini_sort_items"))
            settings.ItemMode = SortMode(file, name, value);
        else if (name == QLatin1String("ini_template"))
            settings.TemplateFile = TemplatePath(file, value);
        else if (name == QLatin1String("ini_continuations"))
            settings.Continuations = OneOfTwo(file, name, value, QLatin1String("indent"),
                                              QLatin1String("none")) == QLatin1String("none")
                                         ? TContinuations::None
                                         : TContinuations::Indent;
        else if (name.startsWith(OwnPrefix)) {
            const TOrigin origin = OriginOf(file, name, value);
            throw EEditorConfig(
                Format(Translate(QStringLiteral("Unknown property %s in section [%s] of \"%s\"")),
                       {name, origin.Section, origin.File}));
        }
    }
    return settings;
}

bool EditorConfigMarksIni(const QString& fileName) {
    try {
        for (const auto& [name, value] : PropertiesOf(QFileInfo(fileName).absoluteFilePath())) {
            if (name.startsWith(OwnPrefix) && !IsUnset(value))
                return true;
        }
    } catch (const EEditorConfig&) {
    }
    return false;
}
