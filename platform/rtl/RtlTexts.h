#pragma once

#include <QString>

// The runtime library's own messages in the user's language: each is looked
// up through the translator the translation platform installs at start-up
// (the lookup of the toolkit's texts); without one it stays as written.
using TRtlTextTranslator = QString (*)(const QString& text);
void SetRtlTextTranslator(TRtlTextTranslator translator);

QString RtlText(const QString& text);
