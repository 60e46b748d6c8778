/*
 * Checks that TempFolder follows TMPDIR on each call and falls back to /tmp/ when it is unset or
 * names no folder.
 */
#include "platform/os/TempFolder.h"

#include "tests/support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

class TempFolderTest : public ::testing::Test {
protected:
    // The environment belongs to the whole process, so later tests must not inherit the value.
    void TearDown() override { qunsetenv("TMPDIR"); }
};

TEST_F(TempFolderTest, IsTmpdirWithATrailingDelimiter) {
    TempDir dir;
    qputenv("TMPDIR", QFile::encodeName(dir.Path()));
    EXPECT_EQ(TempFolder(), QDir(dir.Path()).canonicalPath() + QLatin1Char('/'));
}

TEST_F(TempFolderTest, FallsBackToTmpWithoutAUsableTmpdir) {
    qunsetenv("TMPDIR");
    EXPECT_EQ(TempFolder(), QStringLiteral("/tmp/"));
    qputenv("TMPDIR", "/no/such/folder");
    EXPECT_EQ(TempFolder(), QStringLiteral("/tmp/"));
}

} // namespace
