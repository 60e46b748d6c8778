#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <ostream>

// Compiles .po text with GNU msgfmt (extra arguments such as
// "--endianness=big" may be given) and returns the MO bytes; fails the test
// when msgfmt does.
QByteArray CompilePo(const QString& poText, const QStringList& msgfmtArguments = {});

// A .po text with a header declaring charset and the given entries
// (msgid, msgstr, msgid, msgstr, ...).
QString PoText(const QStringList& entries, const QString& charset = QStringLiteral("UTF-8"));

// Runs GNU msgunfmt on an MO file and returns its entries as msgid -> msgstr
// (the header under the empty msgid).
QMap<QString, QString> MsgUnfmtEntries(const QString& moPath);
