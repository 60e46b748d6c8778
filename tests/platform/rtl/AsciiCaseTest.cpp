#include "platform/rtl/AsciiCase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TCaseFold {
    QString Text;
    QString Lowered;
};

// Option names, section names and the log switch match by this folding: a
// character outside "A" to "Z" that turned into one of them would make two
// different names one.
TEST(AsciiCase, FoldsOnlyAToZ) {
    const std::vector<TCaseFold> cases = {
        {QString(), QString()},
        {QStringLiteral("already lower"), QStringLiteral("already lower")},
        {QStringLiteral("AZaz@[`{09"), QStringLiteral("azaz@[`{09")},
        {QStringLiteral("--StartupLog=/Logs/Run.TXT"),
         QStringLiteral("--startuplog=/logs/run.txt")},
        {QString::fromUtf8("\u00c4\u00d6\u00dc\u0130\u017f\u212a"),
         QString::fromUtf8("\u00c4\u00d6\u00dc\u0130\u017f\u212a")},
        {QString::fromUtf8("M\u00dcLLER"), QString::fromUtf8("m\u00dcller")},
        // Words of eight bytes with a letter of two bytes and the neighbours of "A" and "Z".
        {QString::fromUtf8("@AZ[\u00c4Q`az{ZA_M\u00dcLLER"),
         QString::fromUtf8("@az[\u00c4q`az{za_m\u00dcller")},
    };
    for (const TCaseFold& c : cases) {
        EXPECT_EQ(LowerCaseAscii(c.Text), c.Lowered) << c.Text.toStdString();
        const QByteArray utf8 = c.Text.toUtf8();
        QByteArray into(utf8.size(), '?');
        LowerCaseAsciiInto(QUtf8StringView(utf8), into.data());
        EXPECT_EQ(QString::fromUtf8(into), c.Lowered) << c.Text.toStdString();
    }
    static_assert(LowerCaseAsciiChar(u'Q') == u'q' && LowerCaseAsciiChar(u'[') == u'[');
}

} // namespace
