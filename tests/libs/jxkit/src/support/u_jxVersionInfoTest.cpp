/*
 * Checks how version information is read from the running executable, from files without any, and
 * from small ELF files made on the spot. For the latter, ElfWith lays out a described resource and
 * wraps it in an ELF image, which a test writes to a temporary directory and reads back through
 * TApplicationInfo. Texts come from the string table and are kept after the first successful read;
 * the numbers are read from the file at each request. Missing information leads to an exception,
 * an empty text or a fixed notice, depending on the getter and on SetAllowExceptions.
 */
#include "libs/jxkit/src/u_jxVersionInfo.h"

#include "platform/os/ExecutablePath.h"
#include "platform/os/VersionResource.h"
#include "platform/os/VersionResourceLayout.h"
#include "tests/platform/gettext/GettextTestSupport.h"
#include "tests/platform/os/ElfTestFile.h"
#include "tests/support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace VersionResourceLayout;

// What CMakeLists.txt gives this test executable.
std::shared_ptr<IFileVersionInfo> OwnInfo() {
    // Without a path the object describes the running executable, which the first test confirms
    // through GetFilename.
    return std::make_shared<TApplicationInfo>();
}

// Writer is given only a pointer and no length, so the buffer must have its full size from SizeOf
// before Write starts.
QByteArray ElfWith(const Description& d) {
    std::vector<unsigned char> bytes(SizeOf(d));
    Writer writer(bytes.data());
    Write(writer, d);
    ElfTestFile elf;
    elf.data = QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return elf.Build();
}

TEST(VersionInfo, TextsOfTheRunningExecutable) {
    const auto info = OwnInfo();
    EXPECT_EQ(info->GetFilename(), ExecutableFileName());
    EXPECT_TRUE(info->HasVersionInfo());
    EXPECT_EQ(info->GetFileVersion(), QStringLiteral("1.0.0.28"));
    // The version texts are handed out as they stand; this one is a date and need not match the
    // numeric fields.
    EXPECT_EQ(info->GetProductVersion(), QStringLiteral("2014-06-28"));
    EXPECT_EQ(info->GetProductName(), QStringLiteral("Dov Uvav Odovaveva"));
    EXPECT_EQ(info->GetFileDescription(), QStringLiteral("INI file formatter"));
    EXPECT_EQ(info->GetCompanyName(), QStringLiteral("jx"));
    EXPECT_EQ(info->GetLegalCopyRight(), QStringLiteral("(c) jx"));
    EXPECT_EQ(info->GetInternalName(), QStringLiteral("jxDovUvavOdovaveva"));
    EXPECT_EQ(info->GetOriginalFilename(), QStringLiteral("jxDovUvavOdovaveva"));
}

// What the program carries in its memory is what its file holds: a program
// that may only be executed, not read, still knows its version.
TEST(VersionInfo, TheRunningProgramsResourceIsTheOneInItsMemory) {
    const QByteArray own = OwnVersionResource();
    // Two empty resources would compare equal below, so this has to stop the test first.
    ASSERT_FALSE(own.isEmpty());
    EXPECT_EQ(own, ReadVersionResource(ExecutableFileName()));
    std::int32_t numbers[4] = {};
    // An empty path stands for the running program.
    ASSERT_TRUE(ReadFileVersionNumbers(QString(), numbers[0], numbers[1], numbers[2], numbers[3]));
    EXPECT_EQ(std::vector<std::int32_t>(numbers, numbers + 4),
              (std::vector<std::int32_t>{1, 0, 0, 28}));
}

TEST(VersionInfo, VersionStringsForEachPartCount) {
    const auto info = OwnInfo();
    const char* expected[] = {"1", "1.0", "1.0.0", "1.0.0.28"};
    for (std::uint8_t parts = 0; parts <= 3; ++parts)
        EXPECT_EQ(info->GetFileVersionString(parts), QLatin1String(expected[parts]));
    try {
        info->GetFileVersionString(4);
        FAIL() << "no exception";
    } catch (const EApplicationInfo& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid version part (4)"));
        EXPECT_EQ(e.ClassName(), QStringLiteral("EApplicationInfo"));
    }
    TVersionNumbers numbers;
    // A value the file does not hold, so the 1 expected below can only come from the call.
    numbers.Major = 99;
    EXPECT_TRUE(info->GetFileVersionNumbers(numbers));
    EXPECT_TRUE(numbers.IsValid);
    EXPECT_EQ(numbers.Major, 1);
    EXPECT_EQ(numbers.Minor, 0);
    EXPECT_EQ(numbers.Release, 0);
    EXPECT_EQ(numbers.Build, 28);
    std::int32_t major = 0, minor = 0, release = 0, build = 0;
    EXPECT_TRUE(ReadFileVersionNumbers(QString(), major, minor, release, build));
    EXPECT_EQ(build, 28);
}

TEST(VersionInfo, AFileWithoutVersionResource) {
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("plain.txt"), "no resource here");
    // Construction succeeds for a file without a resource; the failure shows only when a text is
    // asked for. Exceptions are on unless switched off.
    const auto info = std::make_shared<TApplicationInfo>(path);
    EXPECT_FALSE(info->HasVersionInfo());
    try {
        info->GetFileVersion();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File \"") + path +
                                   QStringLiteral("\" has no version information."));
    }
    info->SetAllowExceptions(false);
    EXPECT_EQ(info->GetFileVersion(), QString());
    EXPECT_EQ(info->GetFileVersionString(3), QStringLiteral("<no version information>"));
    // Part 7 is out of range, yet the answer is the same notice as for part 3 when there is no
    // version information and exceptions are off.
    EXPECT_EQ(info->GetFileVersionString(7), QStringLiteral("<no version information>"));
    TVersionNumbers numbers;
    EXPECT_FALSE(info->GetFileVersionNumbers(numbers));
    EXPECT_FALSE(numbers.IsValid);
    std::int32_t major = 5, minor = 6, release = 7, build = 8;
    EXPECT_FALSE(ReadFileVersionNumbers(path, major, minor, release, build));
    EXPECT_EQ(major + minor + release + build, 26); // left untouched
}

TEST(VersionInfo, OnlyTheFirstTranslationIsReadAndKeysIgnoreLetterCase) {
    static constexpr StringEntry german[] = {{u"FileVersion", u"deutsch"},
                                             {u"OriginalFilename", u"x.exe"}};
    static constexpr StringEntry english[] = {{u"FileVersion", u"english"}};
    // The German table stands second here but first in the translation list, so picking tables by
    // position would give "english". Its key is the language and code page in hex, 0407 and 04B0;
    // the capital B checks that letter case is ignored.
    static constexpr StringTable tables[] = {{u"040904b0", english}, {u"040704B0", german}};
    static constexpr Translation translations[] = {{0x0407, 0x04b0}, {0x0409, 0x04b0}};
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("x.elf"),
                                   ElfWith({{3, 1, 4, 1}, {3, 1, 4, 1}, tables, translations}));
    const auto info = std::make_shared<TApplicationInfo>(path);
    EXPECT_EQ(info->GetFileVersion(), QStringLiteral("deutsch"));
    EXPECT_EQ(info->GetOriginalFilename(), QStringLiteral("x.exe"));
    EXPECT_EQ(info->GetProductName(), QString()); // a missing key is no failure
    // Built from the numeric fields 3, 1, 4, 1, as the FileVersion text of this file is "deutsch".
    EXPECT_EQ(info->GetFileVersionString(3), QStringLiteral("3.1.4.1"));
}

TEST(VersionInfo, TheStringTableIsReadOnceTheNumbersEveryTime) {
    TempDir dir;
    const QString copy = dir.File(QStringLiteral("copy"));
    ASSERT_TRUE(QFile::copy(ExecutableFileName(), copy));
    const auto info = std::make_shared<TApplicationInfo>(copy);
    // This first request loads the whole string table, which is why the company name is still
    // known after the file is overwritten.
    EXPECT_EQ(info->GetFileVersion(), QStringLiteral("1.0.0.28"));
    WriteBytes(copy, "replaced");
    EXPECT_EQ(info->GetCompanyName(), QStringLiteral("jx"));
    // The numbers are read again and find no resource any more. This getter answers with the
    // notice even though exceptions are still on.
    EXPECT_EQ(info->GetFileVersionString(3), QStringLiteral("<no version information>"));
}

TEST(VersionInfo, ASwallowedFailureCachesNothing) {
    TempDir dir;
    const QString path = dir.Write(QStringLiteral("later.elf"), "nothing yet");
    const auto info = std::make_shared<TApplicationInfo>(path);
    info->SetAllowExceptions(false);
    // The failed read must not be remembered as an empty table, or the same object could not find
    // the version once the file has been rewritten below.
    EXPECT_EQ(info->GetFileVersion(), QString());
    static constexpr StringEntry strings[] = {{u"FileVersion", u"2.0.0.0"}};
    static constexpr StringTable tables[] = {{u"040904b0", strings}};
    static constexpr Translation translations[] = {{0x0409, 0x04b0}};
    WriteBytes(path, ElfWith({{2, 0, 0, 0}, {2, 0, 0, 0}, tables, translations}));
    EXPECT_EQ(info->GetFileVersion(), QStringLiteral("2.0.0.0"));
}

TEST(VersionInfo, AResourceWithoutTranslationTable) {
    static constexpr StringEntry strings[] = {{u"FileVersion", u"2.0.0.0"}};
    static constexpr StringTable tables[] = {{u"040904b0", strings}};
    TempDir dir;
    const QString path =
        dir.Write(QStringLiteral("x.elf"), ElfWith({{2, 0, 0, 0}, {2, 0, 0, 0}, tables, {}}));
    const auto info = std::make_shared<TApplicationInfo>(path);
    EXPECT_TRUE(info->HasVersionInfo());
    // The resource exists and so does its string table, but without a translation entry there is
    // no key to look the table up by.
    EXPECT_THROW(info->GetFileVersion(), EOSError);
    info->SetAllowExceptions(false);
    EXPECT_EQ(info->GetFileVersion(), QString());
}

TEST(VersionInfo, TheFileDirEndsInOneDelimiter) {
    const struct {
        // The directory is cut from the path text, up to and including the last slash. "/x" gives
        // a single slash, and a bare name gives an empty text rather than the current directory.
        const char* file;
        const char* dir;
    } cases[] = {{"/usr/bin/x", "/usr/bin/"}, {"/x", "/"}, {"x", ""}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(TApplicationInfo(QString::fromLatin1(c.file)).GetFileDir(), QLatin1String(c.dir));
}

} // namespace
