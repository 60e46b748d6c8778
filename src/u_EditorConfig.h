#pragma once

#include "platform/rtl/Exceptions.h"
#include "src/u_FormattingRun.h"

#include <QString>

#include <optional>

// An .editorconfig that cannot be read, or a property of ours in it with a
// value the program does not know.
JX_DECLARE_EXCEPTION(EEditorConfig, Exception)

// What the .editorconfig files give one file, each field only when a
// property sets it ("unset" sets nothing).
struct TEditorConfigSettings {
    std::optional<TLineBreakMode> LineBreaks;    // end_of_line: lf, crlf
    std::optional<TIniSortMode> SectionMode;     // ini_sort_sections
    std::optional<TIniSortMode> ItemMode;        // ini_sort_items
    std::optional<QString> TemplateFile;         // ini_template, made absolute
    std::optional<TContinuations> Continuations; // ini_continuations: indent, none
};

// The settings of fileName (made absolute first); raises EEditorConfig with
// the .editorconfig, its section and the property of a value it cannot use.
TEditorConfigSettings EditorConfigFor(const QString& fileName);

// Whether a section of an .editorconfig sets a property of ours for fileName:
// then a folder walk formats it whatever its name. A file that cannot be
// read marks nothing (formatting it would report the failure).
bool EditorConfigMarksIni(const QString& fileName);
