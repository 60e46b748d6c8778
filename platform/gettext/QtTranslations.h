#pragma once

#include <QString>

class QObject;
class QTranslator;

// Qt's own catalogs (file dialogs, standard buttons, prompts) for language, a
// code such as "de_DE" (falling back to "de"), from the folder of Qt's
// translations (Debian: qt6-translations-l10n). Null when there are none.
QTranslator* LoadQtTranslations(const QString& language, QObject* parent);
