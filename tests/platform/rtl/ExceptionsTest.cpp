/*
 * Checks what the exception classes report, namely their name, message and place in the hierarchy,
 * and what the two raising helpers put into their messages.
 */
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Exceptions, CarryTheirClassNameAndMessage) {
    EXPECT_EQ(EAbort().Message(), "Operation aborted");
    EXPECT_EQ(EAbort().ClassName(), "EAbort");
    EXPECT_EQ(EFOpenError("x").ClassName(), "EFOpenError");
    EXPECT_STREQ(EListError("Grüße").what(), "Grüße");
    const EFCreateError e("y");
    // Seen through the base class, the object must still give the name of its own class, which
    // handlers catching Exception depend on.
    const Exception& base = e;
    EXPECT_EQ(base.ClassName(), "EFCreateError");
    EXPECT_NE(dynamic_cast<const EStreamError*>(&base), nullptr);
}

TEST(Exceptions, AssertRaisesWithUnitAndLine) {
    EXPECT_NO_THROW(Assert(true, "never", "u_x", 1));
    try {
        Assert(false, "String does not contain \"=\"", "u_jxIniSections", 37);
        // Reached only if Assert returns, which would otherwise let the test pass unnoticed.
        FAIL();
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), "String does not contain \"=\" (u_jxIniSections, line 37)");
        EXPECT_EQ(e.ClassName(), "EAssertionFailed");
    }
}

TEST(Exceptions, ListIndexError) {
    try {
        RaiseListIndexError(-1);
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
    }
}

} // namespace
