// The catalogs carried in the executable, read by our reader and by GNU
// gettext's own msgunfmt.
#include "platform/gettext/MoCatalog.h"

#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The tests cross these two lists, so three languages and two domains give six catalogs; a
// language or domain added here is covered by every loop below.
const QStringList kLanguages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")};
const QStringList kDomains{QStringLiteral("default"), QStringLiteral("jxkit")};
const QStringList kUsageCaptions{QStringLiteral("Called as"),  QStringLiteral("Usage"),
                                 QStringLiteral("Parameters"), QStringLiteral("Options"),
                                 QStringLiteral("Examples"),   QStringLiteral("Close")};

// Reads one catalog from the Qt resources, for example :/locale/de/LC_MESSAGES/jxkit.mo. A failed
// open is recorded with the resource path, and the test runs on.
QByteArray Carried(const QString& language, const QString& domain) {
    QFile file(QStringLiteral(":/locale/%1/LC_MESSAGES/%2.mo").arg(language, domain));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

// Parses a carried catalog and moves it out of the parse result, so the caller owns it. The
// parser's own error text ends up in the failure message.
MoCatalog Read(const QString& language, const QString& domain) {
    QString error;
    auto catalog = MoCatalog::Parse(Carried(language, domain), &error);
    EXPECT_TRUE(catalog) << error.toStdString();
    return std::move(*catalog);
}

// Collects the format placeholders of a text, such as %s, %1:s, %-10.2f and the escaped %%.
// "Option %s is unknown" gives a list holding just %s.
QStringList Placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+:)?-?\\d*(\\.\\d+)?[a-z%]"));
    QStringList found;
    for (const auto& match : placeholder.globalMatch(text))
        found << match.captured();
    // Sorting lets a translation put indexed placeholders in another order: "%1:s %0:s" still
    // equals "%0:s %1:s". Repeats stay in the list, so a dropped second %s is noticed.
    found.sort();
    return found;
}

TEST(CarriedCatalogs, OurReaderAndMsgunfmtFindTheSameEntries) {
    for (const QString& language : kLanguages) {
        for (const QString& domain : kDomains) {
            SCOPED_TRACE((language + QLatin1Char('/') + domain).toStdString());
            TempDir dir;
            // msgunfmt works on a file, so the resource bytes are written to a temporary one
            // first.
            const QString path = dir.Write(QStringLiteral("catalog.mo"), Carried(language, domain));
            const MoCatalog catalog = Read(language, domain);
            EXPECT_TRUE(catalog.DeclaresUtf8());
            QMap<QString, QString> ours;
            for (auto it = catalog.Entries().begin(); it != catalog.Entries().end(); ++it)
                ours.insert(it.key(), it.value());
            QMap<QString, QString> theirs = MsgUnfmtEntries(path);
            // msgunfmt prints nothing at all for a catalog that holds only its header.
            if (!theirs.isEmpty()) {
                // gettext keeps the header under the empty msgid. take() returns it and also
                // removes it, as Entries() does not list it and the comparison below would
                // otherwise find one entry too many.
                EXPECT_EQ(catalog.Header(), theirs.take(QString()));
            }
            EXPECT_EQ(ours, theirs);
        }
    }
}

TEST(CarriedCatalogs, EveryTranslationKeepsThePlaceholdersOfItsMsgid) {
    for (const QString& language : kLanguages)
        for (const QString& domain : kDomains) {
            const MoCatalog catalog = Read(language, domain);
            for (auto it = catalog.Entries().begin(); it != catalog.Entries().end(); ++it)
                EXPECT_EQ(Placeholders(it.key()), Placeholders(it.value()))
                    << language.toStdString() << ": " << it.key().toStdString();
        }
}

// English is the msgid itself; German and French translate every text of
// both domains, and no other.
TEST(CarriedCatalogs, EnglishEqualsTheMsgidAndGermanAndFrenchHaveEveryText) {
    for (const QString& domain : kDomains) {
        const MoCatalog english = Read(QStringLiteral("en"), domain);
        for (auto it = english.Entries().begin(); it != english.Entries().end(); ++it)
            EXPECT_EQ(it.key(), it.value());
        // Whole key lists are compared, so a msgid missing from a translation fails just as an
        // extra one does.
        for (const QString& language : {QStringLiteral("de"), QStringLiteral("fr")})
            EXPECT_EQ(Read(language, domain).Entries().keys(), english.Entries().keys())
                << language.toStdString() << "/" << domain.toStdString();
    }
    // Empty catalogs would pass all comparisons above, because the loops would have nothing to
    // visit; this lower bound rules that out for the default domain.
    EXPECT_GE(Read(QStringLiteral("en"), QStringLiteral("default")).Entries().size(), 22);
}

TEST(CarriedCatalogs, FrenchHasTheProgramTextsAndTheUsageCaptions) {
    const MoCatalog program = Read(QStringLiteral("fr"), QStringLiteral("default"));
    EXPECT_EQ(program.Lookup(QStringLiteral("Preview")), QStringLiteral("Aperçu"));
    EXPECT_EQ(program.Lookup(QStringLiteral("Select file to format")),
              QStringLiteral("Choisir le fichier à formater"));
    const MoCatalog french = Read(QStringLiteral("fr"), QStringLiteral("jxkit"));
    // Only the presence of a translation is asked for here, not its wording.
    for (const QString& caption : kUsageCaptions)
        EXPECT_TRUE(french.Lookup(caption)) << caption.toStdString();
    EXPECT_EQ(french.Lookup(QStringLiteral("Option %s is unknown")),
              QStringLiteral("Option %s est inconnue"));
}

} // namespace
