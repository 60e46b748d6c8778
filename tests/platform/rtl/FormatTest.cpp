/*
 * Runs format strings with argument lists through Format and compares the text, or the message of
 * the EConvertError raised. The three tables share one case type: valid formats, formats that do
 * not fit their arguments, and fields beyond the size limit. The last test also checks the largest
 * sizes still accepted.
 */
#include "platform/rtl/Format.h"
#include "platform/rtl/Exceptions.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <vector>

namespace {

struct FormatCase {
    const char* format;
    std::vector<FormatArg> args;
    // The formatted text in the first test, the message of the error in the other two.
    const char* expected;
};

TEST(Format, FillsArgumentsLikeTheRuntimeLibrary) {
    // An index moves the position for what follows: in "%1:s %0:s %s" the last field comes after
    // index 0 and so takes argument 1, giving "b a b". A star takes its width from the list first,
    // so {4, 5} prints 5 in four columns. For integers the precision pads with zeros, as 42
    // becomes 0042.
    const std::vector<FormatCase> cases = {
        {"%s (%s, line %d)", {QString("msg"), QString("u_x"), 37}, "msg (u_x, line 37)"},
        {"100%%", {}, "100%"},
        {"[%5s]", {QString("ab")}, "[   ab]"},
        {"[%-5s]", {QString("ab")}, "[ab   ]"},
        {"[%.2s]", {QString("abcdef")}, "[ab]"},
        {"%d|%5d|%.4d|%-4d|", {-12, 7, 42, 3}, "-12|    7|0042|3   |"},
        {"%x %X %.4x", {255, 255, 10}, "FF FF 000A"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%1:s %0:s %s", {QString("a"), QString("b")}, "b a b"},
        {"%*d", {4, 5}, "   5"},
        {"%.3f %f", {3.14159, 2.0}, "3.142 2.00"},
        {"%e", {1500.0}, "1.50000000000000E+003"},
        {"%g", {0.5}, "0.5"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"[%p]", {static_cast<const void*>(nullptr)}, "[0000000000000000]"},
        {"%s", {QChar('x')}, "x"},
        {"no placeholders", {1, 2}, "no placeholders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args).toStdString(), c.expected)
            << c.format;
}

TEST(Format, RaisesConvertErrorWhenFormatDoesNotFitArguments) {
    // Two messages are told apart: an argument that is not there, also when an index such as 5
    // points past the list, and a field that cannot be read or has the wrong type. Integers are
    // not converted for %f or %s.
    const std::vector<FormatCase> cases = {
        {"%s", {}, "No argument for format '%s'"},
        {"%s %s", {QString("a")}, "No argument for format '%s %s'"},
        {"%d", {QString("a")}, "Format '%d' invalid or incompatible with argument"},
        {"%s", {5}, "Format '%s' invalid or incompatible with argument"},
        {"%f", {5}, "Format '%f' invalid or incompatible with argument"},
        {"%q", {5}, "Format '%q' invalid or incompatible with argument"},
        {"abc %", {5}, "Format 'abc %' invalid or incompatible with argument"},
        {"%5:s", {QString("a")}, "No argument for format '%5:s'"},
        {"%99999999999d", {1}, "Format '%99999999999d' invalid or incompatible with argument"},
    };
    for (const auto& c : cases) {
        try {
            Format(QString::fromUtf8(c.format), c.args);
            ADD_FAILURE() << "no error for " << c.format;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.expected);
            EXPECT_EQ(e.ClassName(), "EConvertError");
        }
    }
}

TEST(Format, RefusesFieldsTooWideToBuild) {
    // Cut to 32 bits this value would be -1, so the case shows that the whole number is checked
    // and not a narrowed one.
    const qint64 huge = std::numeric_limits<qint64>::max();
    const std::vector<FormatCase> cases = {
        {"%*d",
         {static_cast<long long>(huge), 5},
         "Format '%*d' invalid or incompatible with argument"},
        {"%*s", {INT_MAX, QString("a")}, "Format '%*s' invalid or incompatible with argument"},
        {"%.*d",
         {static_cast<long long>(huge), 5},
         "Format '%.*d' invalid or incompatible with argument"},
        {"%2147483647d", {1}, "Format '%2147483647d' invalid or incompatible with argument"},
        {"%-65536s", {QString("a")}, "Format '%-65536s' invalid or incompatible with argument"},
        {"%.65536x", {1}, "Format '%.65536x' invalid or incompatible with argument"},
    };
    for (const auto& c : cases) {
        try {
            Format(QString::fromUtf8(c.format), c.args);
            // Does not end the test, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.format;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message().toStdString(), c.expected);
        }
    }
    // 65535 is the last size accepted for width and precision, and 65536 in the table above is
    // refused.
    EXPECT_EQ(Format("%65535d", {1}).size(), 65535);
    EXPECT_EQ(Format("%.65535d", {1}).size(), 65535);
    // The stars take 65535 as the width and 1 as the precision. The precision cuts "ab" to "a",
    // and 65534 blanks fill the rest.
    EXPECT_EQ(Format("%*.*s", {65535, 1, QString("ab")}), QString(65534, u' ') + "a");
}

} // namespace
