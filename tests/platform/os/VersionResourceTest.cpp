/*
 * Tests the reading of version resources at two levels: queries on the resource bytes, and the
 * search for the section that holds them in an ELF file. BuildResource turns one shared
 * description into bytes, which the query tests cut or damage directly and the file tests wrap
 * with ElfTestFile. One test instead reads the running test program, whose resource comes from the
 * build. Damage to the file or to the root block has to end in an empty answer, never in a read
 * past the end.
 */
#include "platform/os/VersionResource.h"

#include "platform/os/ExecutablePath.h"
#include "platform/os/VersionResourceLayout.h"
#include "tests/platform/os/ElfTestFile.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <vector>

namespace {

using namespace VersionResourceLayout;

// SizeOf must give exactly what Write produces, because the writer gets a bare pointer into a
// buffer of that size.
QByteArray BuildResource(const Description& d) {
    std::vector<unsigned char> bytes(SizeOf(d));
    Writer writer(bytes.data());
    Write(writer, d);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

constexpr StringEntry kGerman[] = {{u"FileVersion", u"9.8.7.6"}, {u"OriginalFilename", u"x.exe"}};
constexpr StringEntry kEnglish[] = {{u"FileVersion", u"english"}};
// A key is the language and the code page in hex, 0407 and 04B0 for the first. The two differ in
// letter case, which the test of caseless paths uses.
constexpr StringTable kTables[] = {{u"040704B0", kGerman}, {u"040904b0", kEnglish}};
constexpr Translation kTranslations[] = {{0x0407, 0x04b0}, {0x0409, 0x04b0}};
constexpr Description kDescription{{9, 8, 7, 6}, {1, 2, 3, 4}, kTables, kTranslations};

TEST(VersionResource, TheBuildPlacesOneInTheExecutable) {
    const QByteArray resource = ReadVersionResource(ExecutableFileName());
    ASSERT_FALSE(resource.isEmpty());
    const auto fixed = QueryFixedFileVersion(resource);
    ASSERT_TRUE(fixed);
    // Each word packs two parts of 16 bits: 2 and 3 give 0x00020003, 4 and 5 give 0x00040005.
    EXPECT_EQ(fixed->fileVersionMS, 0x00020003u);
    EXPECT_EQ(fixed->fileVersionLS, 0x00040005u);
    const QString table = QStringLiteral("\\StringFileInfo\\040904b0\\");
    EXPECT_EQ(QueryVersionText(resource, table + QStringLiteral("FileVersion")),
              QStringLiteral("2.3.4.5"));
    EXPECT_EQ(QueryVersionText(resource, table + QStringLiteral("CompanyName")),
              QStringLiteral("Ünïcode & \"quotes\" \\ back"));
    // Without a given product version it is the build date.
    const auto date = QueryVersionText(resource, table + QStringLiteral("ProductVersion"));
    ASSERT_TRUE(date);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$")).match(*date).hasMatch())
        << date->toStdString();
    // A text that was not given is absent, not empty.
    EXPECT_FALSE(QueryVersionText(resource, table + QStringLiteral("Comments")));
}

TEST(VersionResource, PathsFindBlocksIgnoringLetterCase) {
    const QByteArray resource = BuildResource(kDescription);
    EXPECT_EQ(
        QueryVersionText(resource, QStringLiteral("\\StringFileInfo\\040704b0\\OriginalFileName")),
        QStringLiteral("x.exe"));
    // A backslash at the end of a path is accepted too.
    EXPECT_EQ(
        QueryVersionText(resource, QStringLiteral("\\stringfileinfo\\040904B0\\fileversion\\")),
        QStringLiteral("english"));
    const auto translations =
        QueryVersionValue(resource, QStringLiteral("\\VarFileInfo\\Translation\\"));
    ASSERT_TRUE(translations);
    // Each pair is two little-endian 16-bit words: 0x0407 is stored as 07 04 and 0x04b0 as B0 04.
    EXPECT_EQ(*translations, QByteArray("\x07\x04\xb0\x04\x09\x04\xb0\x04", 8));
    // A well-formed path to a table that is not there finds nothing.
    EXPECT_FALSE(QueryVersionValue(resource, QStringLiteral("\\StringFileInfo\\041104b0")));
    EXPECT_FALSE(QueryVersionValue(resource, QStringLiteral("\\Nothing")));
    const auto fixed = QueryFixedFileVersion(resource);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->productVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->productVersionLS, 0x00030004u);
}

TEST(VersionResource, EveryTruncatedResourceIsReadWithoutOverrun) {
    const QByteArray resource = BuildResource(kDescription);
    for (qsizetype size = 0; size < resource.size(); ++size) {
        const QByteArray cut = resource.left(size);
        // The root block's length no longer fits: nothing is found.
        EXPECT_FALSE(QueryFixedFileVersion(cut)) << size;
        EXPECT_FALSE(
            QueryVersionText(cut, QStringLiteral("\\StringFileInfo\\040704b0\\FileVersion")));
    }
}

TEST(VersionResource, DamagedBlockLengthsAreRefused) {
    const QByteArray resource = BuildResource(kDescription);
    // Visits each 16-bit word, whether it is a length, a type or text. The values stand for a
    // length that makes no progress, one shorter than a block's own header, and one far past the
    // end. Results are ignored because a changed text word may still leave a readable resource.
    for (qsizetype at = 0; at + 1 < resource.size(); at += 2) {
        for (const quint16 value : {quint16(0), quint16(3), quint16(0xFFFF)}) {
            QByteArray damaged = resource;
            damaged[at] = char(value & 0xFF);
            damaged[at + 1] = char(value >> 8);
            // Whatever a word becomes, the reader stays inside the bytes.
            (void)QueryFixedFileVersion(damaged);
            (void)QueryVersionText(damaged,
                                   QStringLiteral("\\StringFileInfo\\040704b0\\OriginalFilename"));
            (void)QueryVersionValue(damaged, QStringLiteral("\\VarFileInfo\\Translation"));
        }
    }
    QByteArray noKeyEnd = resource;
    // A block starts with three 16-bit words, so its key begins at byte 6, and a length of 8
    // leaves room for just one UTF-16 character of it.
    noKeyEnd[0] = 8; // the root's length ends inside its key
    noKeyEnd[1] = 0;
    EXPECT_FALSE(QueryFixedFileVersion(noKeyEnd));
}

struct ElfCase {
    bool is64;
    bool bigEndian;
};

class ElfSections : public ::testing::TestWithParam<ElfCase> {};

TEST_P(ElfSections, TheResourceSectionIsFound) {
    TempDir dir;
    ElfTestFile elf;
    elf.is64 = GetParam().is64;
    elf.bigEndian = GetParam().bigEndian;
    elf.data = BuildResource(kDescription);
    const QString path = dir.Write(QStringLiteral("x.elf"), elf.Build());
    // The section comes back byte for byte, without the names or padding that follow it in the
    // file.
    EXPECT_EQ(ReadVersionResource(path), elf.data);
}

TEST_P(ElfSections, DamagedOrTruncatedFilesHaveNoResource) {
    TempDir dir;
    ElfTestFile elf;
    elf.is64 = GetParam().is64;
    elf.bigEndian = GetParam().bigEndian;
    elf.data = BuildResource(kDescription);
    const QByteArray good = elf.Build();
    const QString path = dir.File(QStringLiteral("x.elf"));
    // The section headers are the last thing in the file, so any cut leaves their table
    // incomplete.
    for (qsizetype size = 0; size < good.size(); ++size) {
        WriteBytes(path, good.left(size));
        EXPECT_TRUE(ReadVersionResource(path).isEmpty()) << size;
    }
    struct Damage {
        qsizetype at;
        std::uint64_t value;
        int width;
    };
    const int address = elf.is64 ? 8 : 4;
    // Filled after Build(), since OffsetField, SizeField and NameField depend on where it put the
    // section headers. The values point past the end of the file, claim more sections than fit,
    // name a string table (7) beyond the three sections, or place a name outside the name table.
    // The size 0x10000 is modest, yet still more than the file holds.
    const Damage damages[] = {{elf.ShOffField(), 0xFFFFFFF0, address},
                              {elf.ShNumField(), 0xFFFF, 2},
                              {elf.ShStrNdxField(), 7, 2},
                              {elf.OffsetField(1), 0xFFFFFFFF, address},
                              {elf.SizeField(1), 0x7FFFFFFF, address},
                              {elf.SizeField(1), 0x10000, address},
                              {elf.OffsetField(2), 0xFFFFFFFF, address},
                              {elf.NameField(1), 0xFFFFFF, 4}};
    for (const Damage& d : damages) {
        QByteArray bytes = good;
        // Each round starts from the intact bytes, so only one field is wrong at a time.
        elf.Put(bytes, d.at, d.value, d.width);
        WriteBytes(path, bytes);
        EXPECT_TRUE(ReadVersionResource(path).isEmpty()) << d.at;
    }
}

// Uses letters only, so it can serve as a test name suffix as well as in messages.
std::string NameOf(const ElfCase& c) {
    return std::string(c.is64 ? "Elf64" : "Elf32") + (c.bigEndian ? "BigEndian" : "LittleEndian");
}

// Lets GoogleTest show a failing parameter by name instead of as raw bytes.
void PrintTo(const ElfCase& c, std::ostream* os) {
    *os << NameOf(c);
}

// All four combinations of word size and byte order.
INSTANTIATE_TEST_SUITE_P(Layouts, ElfSections,
                         ::testing::Values(ElfCase{true, false}, ElfCase{false, false},
                                           ElfCase{true, true}, ElfCase{false, true}),
                         [](const auto& info) { return NameOf(info.param); });

TEST(VersionResource, FilesWithoutOne) {
    TempDir dir;
    EXPECT_TRUE(ReadVersionResource(dir.Write(QStringLiteral("a.txt"), "plain text")).isEmpty());
    EXPECT_TRUE(ReadVersionResource(dir.File(QStringLiteral("missing"))).isEmpty());
    ElfTestFile other;
    // The content is a valid resource, so only the section name can be the reason that nothing is
    // found.
    other.sectionName = "other";
    other.data = BuildResource(kDescription);
    EXPECT_TRUE(
        ReadVersionResource(dir.Write(QStringLiteral("other.elf"), other.Build())).isEmpty());
    ElfTestFile garbage;
    // Here the name is right and the content is not: the reader checks the bytes before it returns
    // them.
    garbage.data = "not a version resource";
    EXPECT_TRUE(
        ReadVersionResource(dir.Write(QStringLiteral("garbage.elf"), garbage.Build())).isEmpty());
}

} // namespace
