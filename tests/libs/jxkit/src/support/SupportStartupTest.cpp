/*
 * Runs the library's start-up twice and its shut-down once, and checks the process-wide state each
 * leaves: language, text domains, the letters for yes and no, and the global logger.
 */
#include "libs/jxkit/src/SupportStartup.h"

#include "libs/jxkit/src/u_jxConvertUtils.h"
#include "libs/jxkit/src/u_jxLogging.h"
#include "libs/jxkit/src/u_jxTranslator.h"
#include "platform/gettext/Gettext.h"
#include "tests/platform/gettext/GettextTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Runs in a process of its own: the start-up chooses the language from LANG.
TEST(SupportStartup, RunsEveryUnitOnceInOrder) {
    qputenv("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(GlobalLogger(), nullptr);
    InitializeSupportUnits();
    EXPECT_EQ(Gettext::CurrentLanguage(), QStringLiteral("fr_FR"));
    EXPECT_EQ(Gettext::CurrentTextDomain(), QStringLiteral("default"));
    EXPECT_EQ(Gettext::ResourceStringDomains(),
              QStringList({QStringLiteral("default"), QString(kRuntimeLibraryDomain)}));
    EXPECT_EQ(YesLetter(), QStringLiteral("O"));
    EXPECT_EQ(NoLetter(), QStringLiteral("N"));
    const auto logger = GlobalLogger();
    EXPECT_TRUE(std::dynamic_pointer_cast<TNoLogging>(logger));

    // The second call must keep the logger made by the first; comparing the pointers would reveal
    // a replacement.
    InitializeSupportUnits();
    EXPECT_EQ(GlobalLogger(), logger);
    FinalizeSupportUnits();
    EXPECT_EQ(GlobalLogger(), nullptr);
    qputenv("LANG", "C");
}

} // namespace
