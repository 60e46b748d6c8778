#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Whether a file a folder holds is to be formatted although its name does
// not end in ".ini".
using TMarkedFile = std::function<bool(const QString& fileName)>;

// The files a run on arguments works on: each argument that names a folder
// is replaced by the files below it whose names end in ".ini" (any letter
// case) or that marked names, in sorted order; every other argument stays
// as it is. Hidden files and folders (".editorconfig", ".git", ".venv") are
// left out and folder links not entered; in a Git work tree so is what Git
// ignores.
QStringList FilesToFormat(const QStringList& arguments, const TMarkedFile& marked);
