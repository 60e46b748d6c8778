// The catalogs carried in the executable, read by our reader and by GNU
// gettext's own msgunfmt.
#include "platform/gettext/MoCatalog.h"

#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QStringList kLanguages{QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")};
const QStringList kDomains{QStringLiteral("default"), QStringLiteral("jxkit")};
// Captions that the French library catalog is expected to leave untranslated.
const QStringList kUsageCaptions{QStringLiteral("Called as"),  QStringLiteral("Usage"),
                                 QStringLiteral("Parameters"), QStringLiteral("Options"),
                                 QStringLiteral("Examples"),   QStringLiteral("Close")};

// Reads a catalog from the Qt resources (the ":/" path). EXPECT is used because GoogleTest's
// ASSERT macros cannot return from a function that has a result; the test goes on with whatever
// was read.
QByteArray Carried(const QString& language, const QString& domain) {
    QFile file(QStringLiteral(":/locale/%1/LC_MESSAGES/%2.mo").arg(language, domain));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

// Parses the carried bytes and moves the catalog out of the result. The parser's own error text
// becomes the failure message.
MoCatalog Read(const QString& language, const QString& domain) {
    QString error;
    auto catalog = MoCatalog::Parse(Carried(language, domain), &error);
    EXPECT_TRUE(catalog) << error.toStdString();
    return std::move(*catalog);
}

QStringList Placeholders(const QString& text) {
    // Matches an optional argument index, minus sign, width and precision before a lower-case
    // letter or a second percent sign: "%s", "%1:d", "%-5d", "%.2f" and "%%".
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+:)?-?\\d*(\\.\\d+)?[a-z%]"));
    QStringList found;
    for (const auto& match : placeholder.globalMatch(text))
        found << match.captured();
    // Sorted so that a translation may change the order: "%s of %d" and "%d von %s" both give %d,
    // %s. Repeated placeholders stay in the list, so dropping one of two is noticed.
    found.sort();
    return found;
}

TEST(CarriedCatalogs, OurReaderAndMsgunfmtFindTheSameEntries) {
    for (const QString& language : kLanguages) {
        for (const QString& domain : kDomains) {
            SCOPED_TRACE((language + QLatin1Char('/') + domain).toStdString());
            TempDir dir;
            // msgunfmt is a separate program, so it gets the same bytes as a file.
            const QString path = dir.Write(QStringLiteral("catalog.mo"), Carried(language, domain));
            const MoCatalog catalog = Read(language, domain);
            EXPECT_TRUE(catalog.DeclaresUtf8());
            QMap<QString, QString> ours;
            for (auto it = catalog.Entries().begin(); it != catalog.Entries().end(); ++it)
                ours.insert(it.key(), it.value());
            QMap<QString, QString> theirs = MsgUnfmtEntries(path);
            // msgunfmt prints nothing at all for a catalog that holds only its header.
            if (!theirs.isEmpty()) {
                // gettext keeps the header under the empty msgid. take() also removes it, which
                // has to happen before the maps are compared, because Entries() is compared as
                // texts only.
                EXPECT_EQ(catalog.Header(), theirs.take(QString()));
            }
            // Also covers the header-only case: their map is empty then, so ours must be empty as
            // well.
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

TEST(CarriedCatalogs, EnglishEqualsTheMsgidAndGermanHasEveryLibraryText) {
    const MoCatalog german = Read(QStringLiteral("de"), QStringLiteral("jxkit"));
    const MoCatalog english = Read(QStringLiteral("en"), QStringLiteral("jxkit"));
    // The English catalog serves as the list of library texts, and each of its msgids is looked up
    // in the German one.
    for (auto it = english.Entries().begin(); it != english.Entries().end(); ++it) {
        EXPECT_EQ(it.key(), it.value());
        EXPECT_TRUE(german.Lookup(it.key())) << it.key().toStdString();
    }
    const MoCatalog englishDefault = Read(QStringLiteral("en"), QStringLiteral("default"));
    // A lower bound, so that the loop below cannot pass merely because the catalog is empty.
    EXPECT_GE(englishDefault.Entries().size(), 22);
    for (auto it = englishDefault.Entries().begin(); it != englishDefault.Entries().end(); ++it)
        EXPECT_EQ(it.key(), it.value());
    // German translates every program text, and nothing else.
    EXPECT_EQ(Read(QStringLiteral("de"), QStringLiteral("default")).Entries().keys(),
              englishDefault.Entries().keys());
}

TEST(CarriedCatalogs, FrenchHasNoProgramTextsAndNoUsageCaptions) {
    EXPECT_TRUE(Read(QStringLiteral("fr"), QStringLiteral("default")).Entries().isEmpty());
    const MoCatalog french = Read(QStringLiteral("fr"), QStringLiteral("jxkit"));
    for (const QString& caption : kUsageCaptions)
        EXPECT_FALSE(french.Lookup(caption)) << caption.toStdString();
    // Shows that the French library catalog does hold translations, so the missing captions above
    // are not the result of an empty catalog.
    EXPECT_EQ(french.Lookup(QStringLiteral("Option %s is unknown")),
              QStringLiteral("Option %s est inconnue"));
}

} // namespace
