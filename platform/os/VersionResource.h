#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The version resource of a file. The build places it (VS_VERSIONINFO layout,
// see VersionResourceLayout.h) in the ELF section named below; a file without
// that section, or whose section does not hold a well-formed resource, has no
// version information. All offsets and lengths are checked against the file.

inline constexpr const char* kVersionResourceSection = "jx_version";

// The resource bytes; empty when the file has none or cannot be read.
QByteArray ReadVersionResource(const QString& fileName);
// The resource linked into the running program, read from its memory (the
// section is loaded with it), so a program that may not read its own file
// still has it; empty when the program has none.
QByteArray OwnVersionResource();

// A value of the resource by its path of block keys, "\" separated: "\" is the
// fixed file information, "\VarFileInfo\Translation" the translation table,
// "\StringFileInfo\040904b0\FileVersion" a text. Keys compare ignoring case.
// None when the path leads nowhere.
std::optional<QByteArray> QueryVersionValue(const QByteArray& resource, const QString& path);
// A text value, up to its terminating zero.
std::optional<QString> QueryVersionText(const QByteArray& resource, const QString& path);

struct FixedFileVersion {
    std::uint32_t fileVersionMS = 0;
    std::uint32_t fileVersionLS = 0;
    std::uint32_t productVersionMS = 0;
    std::uint32_t productVersionLS = 0;
};
// The version numbers of the fixed file information.
std::optional<FixedFileVersion> QueryFixedFileVersion(const QByteArray& resource);
