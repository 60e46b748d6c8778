#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The lines of context around every change of a unified diff.
inline constexpr int UnifiedDiffContext = 3;

// A unified diff of two texts given as bytes: "--- oldName", "+++ newName",
// then hunks with UnifiedDiffContext lines of context, as patch applies them.
// Lines end at LF and keep everything before it, a CR included, so the diff
// turns before into exactly after; a last line without LF is followed by
// "\ No newline at end of file". Empty when both are the same.
QByteArray UnifiedDiff(QByteArrayView before, QByteArrayView after, QByteArrayView oldName,
                       QByteArrayView newName);
