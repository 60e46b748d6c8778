/*
 * Checks that TForm_AppendVersion, when no version information can be found, throws an Exception
 * that says so and leaves the form's window title as it was before the call.
 */
#include "libs/jxkit/src/u_jxVclUtils.h"

#include "platform/rtl/Exceptions.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(AppendVersion, WithoutVersionInformationRaisesAndLeavesTheCaption) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Main"));
    try {
        TForm_AppendVersion(&form, QString());
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("has no version information")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Main"));
}

} // namespace
