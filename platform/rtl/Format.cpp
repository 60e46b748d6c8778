/*
 * Expands a format string with typed arguments; a field is a percent sign, then optionally an
 * index with a colon, a minus sign, a width and a precision after a dot, then a type letter. Run
 * copies the literal text and leaves each field to FormatOne, which reads the parts from left to
 * right, has Convert render the argument and pads the result. These steps share one text position
 * and one argument counter, so the order of reading decides which argument is used. A bad field or
 * a missing argument raises EConvertError with the whole format string, and no partial result
 * comes back.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Exceptions.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// A width or precision above this is no field a message means: it would only
// make the result exhaust memory (a width taken from a "*" argument in
// particular), so it is an invalid format.
constexpr qint64 kMaxFieldWidth = 0xFFFF;

[[noreturn]] void RaiseInvalidFormat(const QString& format) {
    throw EConvertError(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void RaiseArgumentMissing(const QString& format) {
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

class Formatter {
public:
    Formatter(const QString& format, std::span<const FormatArg> args)
        : FFormat(format)
        , FArgs(args) {}

    QString Run() {
        QString result;
        result.reserve(FFormat.size() + 16 * qsizetype(FArgs.size()));
        while (FPos < FFormat.size()) {
            const qsizetype percent = FFormat.indexOf(QLatin1Char('%'), FPos);
            if (percent < 0) {
                result += QStringView(FFormat).mid(FPos);
                break;
            }
            result += QStringView(FFormat).mid(FPos, percent - FPos);
            FPos = percent + 1;
            // A doubled percent sign is handled before any field is read, so it uses up no
            // argument.
            if (Peek() == QLatin1Char('%')) {
                result += QLatin1Char('%');
                ++FPos;
                continue;
            }
            result += FormatOne();
        }
        return result;
    }

private:
    // Past the end this gives a null character, which matches no digit or sign, so the parsing
    // code can look ahead without its own bounds checks.
    QChar Peek() const { return FPos < FFormat.size() ? FFormat[FPos] : QChar(); }

    // The counter moves on from wherever an index last put it: "%1:s %s %0:s" with a, b and c
    // gives "b c a".
    const FormatArg& NextArg() {
        if (FArgIndex < 0 || FArgIndex >= qsizetype(FArgs.size()))
            RaiseArgumentMissing(FFormat);
        return FArgs[size_t(FArgIndex++)];
    }

    // A number of digits or "*"; -1 when neither is there.
    qint64 ReadNumber() {
        if (Peek() == QLatin1Char('*')) {
            ++FPos;
            // A "*" takes its number from the next argument, ahead of the value itself: "%*.*f"
            // with 8, 2 and 3.14159 gives "3.14" after four spaces.
            const auto* value = std::get_if<std::int64_t>(&NextArg().value());
            if (!value)
                RaiseInvalidFormat(FFormat);
            return *value;
        }
        if (!Peek().isDigit())
            return -1;
        qint64 number = 0;
        while (Peek().isDigit()) {
            number = number * 10 + Peek().digitValue();
            // Checked after each digit, so a long run of digits is refused before the 64-bit
            // number can overflow.
            if (number > std::numeric_limits<int>::max())
                RaiseInvalidFormat(FFormat);
            ++FPos;
        }
        return number;
    }

    QString FormatOne() {
        // This first number may be an index or a width; only a following colon tells which. In
        // "%10s" it is the width, in "%1:10s" the index, and the width is read afterwards.
        qint64 number = ReadNumber();
        if (Peek() == QLatin1Char(':')) {
            ++FPos;
            FArgIndex = number < 0 ? 0 : number;
            // Cleared so that the index is not taken for a width below.
            number = -1;
        }
        bool leftAlign = false;
        if (number < 0 && Peek() == QLatin1Char('-')) {
            leftAlign = true;
            ++FPos;
        }
        const qint64 width = number >= 0 ? number : ReadNumber();
        qint64 precision = -1;
        if (Peek() == QLatin1Char('.')) {
            ++FPos;
            precision = ReadNumber();
        }
        // Also catches a format that ends before its type letter, such as "50%" or "%5"; the read
        // of the type below relies on it.
        if (FPos >= FFormat.size() || width > kMaxFieldWidth || precision > kMaxFieldWidth)
            RaiseInvalidFormat(FFormat);
        // Type letters work in either case. A character outside Latin-1 becomes zero here and is
        // refused by Convert as an unknown type.
        const char type = FFormat[FPos++].toLower().toLatin1();
        QString text = Convert(type, NextArg(), precision);
        // The width is a minimum and never cuts text: 42 becomes "   42" with "%5d" and "42   "
        // with "%-5d".
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = leftAlign ? text + pad : pad + text;
        }
        return text;
    }

    // The type letter must match the kind of value held; nothing is converted, so an integer given
    // to "%f" raises an error.
    QString Convert(char type, const FormatArg& arg, qint64 precision) const {
        const auto& value = arg.value();
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            const auto* integer = std::get_if<std::int64_t>(&value);
            if (!integer)
                RaiseInvalidFormat(FFormat);
            return FormatInteger(type, *integer, precision);
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            const auto* real = std::get_if<double>(&value);
            if (!real)
                RaiseInvalidFormat(FFormat);
            return FormatFloat(type, *real, precision);
        }
        case 's': {
            const auto* text = std::get_if<QString>(&value);
            if (!text)
                RaiseInvalidFormat(FFormat);
            // For strings the precision is a maximum length: "%.3s" turns "abcdef" into "abc".
            return precision >= 0 && precision < text->size() ? text->left(precision) : *text;
        }
        case 'p': {
            const auto* pointer = std::get_if<const void*>(&value);
            if (!pointer)
                RaiseInvalidFormat(FFormat);
            // Padded with zeros to two hexadecimal digits for each byte of a pointer, so the
            // length is the same for every address.
            return QStringLiteral("%1")
                .arg(quintptr(*pointer), int(sizeof(void*) * 2), 16, QLatin1Char('0'))
                .toUpper();
        }
        default:
            RaiseInvalidFormat(FFormat);
        }
    }

    static QString FormatInteger(char type, std::int64_t value, qint64 precision) {
        // Decides how wide a negative value appears for u and x: -1 fits 32 bits and gives
        // 4294967295 or FFFFFFFF, while -3000000000 is shown from all 64 bits.
        const bool fits32 = value >= std::numeric_limits<std::int32_t>::min() &&
                            value <= std::numeric_limits<std::int32_t>::max();
        QString digits;
        bool negative = false;
        if (type == 'd') {
            negative = value < 0;
            // Negating after the cast to unsigned keeps the smallest 64-bit value from
            // overflowing.
            digits = QString::number(negative ? -static_cast<quint64>(value) : quint64(value));
        } else {
            // Negative values show their two's complement at their natural width.
            const quint64 bits = fits32 ? quint64(std::uint32_t(value)) : quint64(value);
            digits = type == 'x' ? QString::number(bits, 16).toUpper() : QString::number(bits);
        }
        // The sign is still apart at this point, so the zeros go between it and the digits: "%.5d"
        // with -42 gives "-00042".
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), QLatin1Char('0')));
        return negative ? QLatin1Char('-') + digits : digits;
    }

    static QString FormatFloat(char type, double value, qint64 precision) {
        // NaN and the infinities leave before any precision applies; FormatOne still pads them to
        // the width.
        if (std::isnan(value))
            return QStringLiteral("NAN");
        if (std::isinf(value))
            return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        const QLocale c = QLocale::c();
        switch (type) {
        case 'e': {
            // Precision counts significant digits here, but QString::number counts decimals, hence
            // the one less below: 1500 with "%.3e" gives "1.50E+003". Zero is raised to 1, and a
            // value above 18 falls back to 15.
            const int digits =
                int(precision < 0 || precision > 18 ? 15 : qMax<qint64>(precision, 1));
            QString text = QString::number(value, 'E', digits - 1);
            // Exponent with at least three digits, as "1.5E+003".
            const qsizetype e = text.indexOf(QLatin1Char('E'));
            // Skips the letter and the sign, leaving only the exponent's digits to be padded.
            QString exponent = text.mid(e + 2);
            while (exponent.size() < 3)
                exponent.prepend(QLatin1Char('0'));
            return text.left(e + 2) + exponent;
        }
        case 'f':
            // A precision above 18 is not clamped but replaced by the default of two decimals.
            return QString::number(value, 'f',
                                   int(precision < 0 || precision > 18 ? 2 : precision));
        case 'g':
            return QString::number(
                       value, 'g',
                       int(precision < 0 || precision > 18 ? 15 : qMax<qint64>(precision, 1)))
                .toUpper();
        default: { // 'n' and 'm': fixed with thousand separators
            QLocale grouped = c;
            // The C locale leaves out group separators unless its options are reset: 1234567.891
            // then gives "1,234,567.89".
            grouped.setNumberOptions(QLocale::DefaultNumberOptions);
            return grouped.toString(value, 'f',
                                    int(precision < 0 || precision > 18 ? 2 : precision));
        }
        }
    }

    // The format and the arguments are borrowed, so both must outlive the formatter; Format uses
    // it as a temporary within one call.
    const QString& FFormat;
    std::span<const FormatArg> FArgs;
    qsizetype FPos = 0;
    qint64 FArgIndex = 0;
};

} // namespace

QString Format(const QString& format, std::span<const FormatArg> args) {
    return Formatter(format, args).Run();
}

QString Format(const QString& format, std::initializer_list<FormatArg> args) {
    // The span points into the caller's list, which lives until the call ends; the returned string
    // keeps no reference to it.
    return Format(format, std::span<const FormatArg>(args.begin(), args.size()));
}
