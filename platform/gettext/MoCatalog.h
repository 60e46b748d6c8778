#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// One GNU MO message catalog, read from its bytes.
//
// Plural entries are keyed by their singular msgid and answer with their first
// form; entries with a context keep the "context\x04msgid" key that msgfmt writes.
class MoCatalog final {
public:
    // Reads a catalog in either byte order. Every offset and length is checked
    // against the data, so damaged or truncated bytes refuse the whole catalog
    // (with the reason in *error) instead of being read past their end.
    static std::optional<MoCatalog> Parse(const QByteArray& data, QString* error = nullptr);

    // The header entry (the translation of the empty msgid).
    const QString& Header() const { return FHeader; }
    // Whether the header declares "charset=UTF-8" (letter case ignored). The
    // entries of a catalog that does not are left empty: their encoding is unknown.
    bool DeclaresUtf8() const { return FDeclaresUtf8; }

    // The translation of msgid; none for the empty msgid and for unknown ones.
    std::optional<QString> Lookup(const QString& msgid) const;
    // All entries except the header.
    const QHash<QString, QString>& Entries() const { return FEntries; }

private:
    MoCatalog() = default;

    QString FHeader;
    bool FDeclaresUtf8 = false;
    QHash<QString, QString> FEntries;
};
