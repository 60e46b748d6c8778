/*
 * Runs MoCatalog::Parse over catalogs built for each test and checks both what it accepts and what
 * it refuses. The usual path is PoText to write the source text, CompilePo to turn it into binary
 * bytes, an optional patch to those bytes, then Parse and queries on the result. The damage tests
 * find their targets through the file's own header words, which they read as little-endian, so
 * they must start from a catalog compiled without a byte-order argument. Refusal always means two
 * things here where an error string is passed: no catalog, and a reason in that string.
 */
#include "platform/gettext/MoCatalog.h"

#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/support/TestSupport.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// A flat list of pairs, each msgid followed by its msgstr, so its length must stay even. The last
// msgstr is empty, which makes "Untranslated" an entry without a translation: four pairs, but
// three usable entries.
const QStringList kEntries{QStringLiteral("Close"),        QStringLiteral("Schließen"),
                           QStringLiteral("Option %s"),    QStringLiteral("Option %s!"),
                           QStringLiteral("Two\r\nlines"), QStringLiteral("Zwei\r\nZeilen"),
                           QStringLiteral("Untranslated"), QString()};

// The extra arguments go on to CompilePo. Tests that use WordAt or PatchWord on the result pass
// none, because both assume little-endian words.
QByteArray GermanMo(const QStringList& extra = {}) {
    return CompilePo(PoText(kEntries), extra);
}

// Overwrites four bytes without a range check, so at + 4 must not exceed the size of the array.
// data() detaches, so other copies of the array keep their bytes.
void PatchWord(QByteArray& mo, qsizetype at, quint32 value) {
    qToLittleEndian(value, mo.data() + at);
}

// Reads a little-endian word whatever the byte order of the host; at + 4 must lie within the
// bytes.
quint32 WordAt(const QByteArray& mo, qsizetype at) {
    return qFromLittleEndian<quint32>(mo.constData() + at);
}

// The parameter is the byte-order argument handed to CompilePo, so one set of expectations covers
// both layouts.
class MoCatalogOrder : public ::testing::TestWithParam<const char*> {};

TEST_P(MoCatalogOrder, ReadsEveryEntryAndTheHeader) {
    QString error;
    const auto catalog = MoCatalog::Parse(GermanMo({QString::fromLatin1(GetParam())}), &error);
    ASSERT_TRUE(catalog) << error.toStdString();
    EXPECT_TRUE(catalog->DeclaresUtf8());
    EXPECT_TRUE(catalog->Header().contains(QLatin1String("charset=UTF-8")));
    EXPECT_EQ(catalog->Lookup(QStringLiteral("Close")), QStringLiteral("Schließen"));
    EXPECT_EQ(catalog->Lookup(QStringLiteral("Option %s")), QStringLiteral("Option %s!"));
    EXPECT_EQ(catalog->Lookup(QStringLiteral("Two\r\nlines")), QStringLiteral("Zwei\r\nZeilen"));
    // An empty msgstr gives the same answer as an unknown msgid, not an empty text.
    EXPECT_FALSE(catalog->Lookup(QStringLiteral("Untranslated")));
    EXPECT_FALSE(catalog->Lookup(QStringLiteral("Unknown")));
    // The empty msgid keys the header, which is never a translation.
    EXPECT_FALSE(catalog->Lookup(QString()));
    // Neither the header nor the untranslated entry counts, which leaves three of the four pairs.
    EXPECT_EQ(catalog->Entries().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, MoCatalogOrder,
                         ::testing::Values("--endianness=little", "--endianness=big"),
                         [](const auto& info) {
                             // The parameter holds dashes and an equals sign, which GoogleTest
                             // does not accept in a test name.
                             return TestName(QString::fromLatin1(info.param));
                         });

// In the binary format a plural entry's key is the msgid, a NUL and the plural form. Here the part
// before the NUL is empty, and that must not become an entry under the empty text.
TEST(MoCatalog, AnEmptyMsgidWithAPluralFormIsNoEntry) {
    const QByteArray bytes =
        ReadBytes(FixturePath(QStringLiteral("gettext/empty-msgid-with-plural.mo")));
    QString error;
    const auto catalog = MoCatalog::Parse(bytes, &error);
    ASSERT_TRUE(catalog) << error.toStdString();
    EXPECT_FALSE(catalog->Entries().contains(QString()));
}

// msgfmt refuses duplicate msgids, so the second msgid of a catalog is made
// to point at the bytes of the first.
TEST(MoCatalog, OfDuplicateMsgidsTheFirstCounts) {
    QByteArray mo = CompilePo(PoText({QStringLiteral("a"), QStringLiteral("erste"),
                                      QStringLiteral("b"), QStringLiteral("zweite")}));
    // The msgids in table order: the header's empty one, "a", "b".
    const qsizetype originals = WordAt(mo, 12);
    // The patch below relies on this layout, so it is checked first: three rows, and row 1 points
    // at "a" with its closing NUL. A row is 8 bytes, length then offset, so the offset of row 1 is
    // at originals + 12.
    ASSERT_EQ(WordAt(mo, 8), 3u);
    ASSERT_EQ(mo.mid(WordAt(mo, originals + 12), 2), QByteArray("a\0", 2));
    // Row 2 starts at originals + 16 and takes over the length and offset of row 1. The
    // translations table is untouched, so "a" now occurs twice, once with "erste" and once with
    // "zweite".
    PatchWord(mo, originals + 16, WordAt(mo, originals + 8));
    PatchWord(mo, originals + 20, WordAt(mo, originals + 12));
    QString error;
    const auto catalog = MoCatalog::Parse(mo, &error);
    ASSERT_TRUE(catalog) << error.toStdString();
    EXPECT_EQ(catalog->Lookup(QStringLiteral("a")), QStringLiteral("erste"));
    EXPECT_FALSE(catalog->Lookup(QStringLiteral("b")));
    EXPECT_EQ(catalog->Entries().size(), 1);
}

// A plural entry is found by its singular msgid and yields msgstr[0]. An entry with a context is
// found only by context, the character 0x04 and msgid together; "Open" alone finds nothing.
TEST(MoCatalog, PluralAndContextEntries) {
    const QString po = PoText({}) + QStringLiteral("\nmsgid \"file\"\nmsgid_plural \"files\"\n"
                                                   "msgstr[0] \"Datei\"\nmsgstr[1] \"Dateien\"\n"
                                                   "\nmsgctxt \"menu\"\nmsgid \"Open\"\n"
                                                   "msgstr \"Öffnen\"\n");
    const auto catalog = MoCatalog::Parse(CompilePo(po));
    ASSERT_TRUE(catalog);
    EXPECT_EQ(catalog->Lookup(QStringLiteral("file")), QStringLiteral("Datei"));
    EXPECT_EQ(catalog->Lookup(QStringLiteral("menu\x04Open")), QStringLiteral("Öffnen"));
    EXPECT_FALSE(catalog->Lookup(QStringLiteral("Open")));
}

// A foreign charset is not a parse failure: the catalog exists, and DeclaresUtf8() tells the
// caller why its lookups find nothing.
TEST(MoCatalog, ACatalogInAnotherCharsetKeepsNoEntries) {
    const auto catalog = MoCatalog::Parse(CompilePo(
        PoText({QStringLiteral("Close"), QStringLiteral("Fermer")}, QStringLiteral("ISO-8859-1"))));
    ASSERT_TRUE(catalog);
    EXPECT_FALSE(catalog->DeclaresUtf8());
    EXPECT_FALSE(catalog->Lookup(QStringLiteral("Close")));
}

TEST(MoCatalog, CharsetIsComparedWithoutLetterCase) {
    const auto catalog = MoCatalog::Parse(
        CompilePo(PoText({QStringLiteral("a"), QStringLiteral("b")}, QStringLiteral("utf-8"))));
    ASSERT_TRUE(catalog);
    EXPECT_TRUE(catalog->DeclaresUtf8());
}

// Tries each length from 0 to one byte short of the whole, so even the loss of the last byte must
// be noticed.
TEST(MoCatalog, EveryTruncationIsRefused) {
    const QByteArray mo = GermanMo();
    for (qsizetype size = 0; size < mo.size(); ++size) {
        QString error;
        EXPECT_FALSE(MoCatalog::Parse(mo.left(size), &error)) << "size " << size;
        EXPECT_FALSE(error.isEmpty());
    }
}

// The position is a function of the bytes because the tables lie wherever the header says, which
// is known only once the catalog is compiled.
struct Damage {
    const char* what;
    qsizetype (*position)(const QByteArray& mo); // where a 32-bit word is overwritten
    quint32 value;
};

// The header is a row of 32-bit words: magic at 0, revision at 4, string count at 8, offset of the
// originals table at 12 and of the translations table at 16.
qsizetype CountField(const QByteArray&) {
    return 8;
}
qsizetype OriginalsField(const QByteArray&) {
    return 12;
}
qsizetype TranslationsField(const QByteArray&) {
    return 16;
}
// Row 0 of the originals table starts with its length; the matching offset follows 4 bytes later.
qsizetype FirstIdLength(const QByteArray& mo) {
    return WordAt(mo, 12);
}
qsizetype FirstIdOffset(const QByteArray& mo) {
    return WordAt(mo, 12) + 4;
}
// Rows are 8 bytes each, so with a count of 3 the last one starts 8 * 2 = 16 bytes into the
// translations table. The count must not be zero, or the subtraction wraps.
qsizetype LastStrLength(const QByteArray& mo) {
    return WordAt(mo, 16) + 8 * (WordAt(mo, 8) - 1);
}
qsizetype LastStrOffset(const QByteArray& mo) {
    return LastStrLength(mo) + 4;
}
qsizetype Magic(const QByteArray&) {
    return 0;
}
qsizetype Revision(const QByteArray&) {
    return 4;
}

class DamagedMo : public ::testing::TestWithParam<Damage> {};

// The undamaged catalog has to parse first; otherwise the refusal below would prove nothing about
// the patched word.
TEST_P(DamagedMo, IsRefusedWithAReason) {
    QByteArray mo = GermanMo();
    ASSERT_TRUE(MoCatalog::Parse(mo));
    PatchWord(mo, GetParam().position(mo), GetParam().value);
    QString error;
    EXPECT_FALSE(MoCatalog::Parse(mo, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Several values sit near the top of the 32-bit range so that a sum or product done in 32 bits
// would wrap and look small: 0xFFFFFFFC + 4 gives 0. Others are moderate but too large for the
// file: 1000 rows alone need 8000 bytes per table.
INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedMo,
    ::testing::Values(Damage{"magic", Magic, 0x12345678}, Damage{"revision", Revision, 0x00020000},
                      Damage{"huge count", CountField, 0xFFFFFFFF},
                      Damage{"count past tables", CountField, 1000},
                      Damage{"originals offset", OriginalsField, 0xFFFFFFF0},
                      Damage{"translations offset", TranslationsField, 0x7FFFFFFF},
                      Damage{"id length", FirstIdLength, 0xFFFFFFFF},
                      Damage{"id offset", FirstIdOffset, 0xFFFFFFFC},
                      Damage{"str length", LastStrLength, 0x10000},
                      Damage{"str offset", LastStrOffset, 0xFFFFFFFF}),
    [](const auto& info) {
        // Test names may not contain blanks, so "huge count" becomes "huge_count".
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

TEST(MoCatalog, InvalidUtf8InAUtf8CatalogIsRefused) {
    QByteArray mo = GermanMo();
    const qsizetype at = mo.indexOf("Schlie");
    ASSERT_GE(at, 0);
    // "Schlie" is six bytes long, so this hits the first of the two bytes of "ß". The byte 0xFF
    // never occurs in UTF-8, and as no length changes, only the decoding can fail.
    mo[at + 6] = char(0xFF);
    QString error;
    EXPECT_FALSE(MoCatalog::Parse(mo, &error));
    EXPECT_TRUE(error.contains(QLatin1String("UTF-8")));
}

} // namespace
