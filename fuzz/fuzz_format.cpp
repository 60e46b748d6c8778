// Format against a fixed list of arguments of mixed types: it returns or raises
// EConvertError, and never reads past the arguments it is given. With flag
// bit 4 the bytes make directives instead, with arguments that fit them, and
// the formatted text is held against a model of every directive written out
// here.
//
// At start-up it also formats every translated format string of the catalogs
// carried in the program with arguments that fit its English original, and
// reports each translation that does not fit them.
#include "fuzz/FuzzSupport.h"
#include "platform/gettext/MoCatalog.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Format.h"

#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace {

int kAnchor = 0;

const std::vector<FormatArg>& Arguments() {
    static const std::vector<FormatArg> args = {
        FormatArg(42),
        FormatArg(QStringLiteral("text")),
        FormatArg(3.25),
        FormatArg(-7),
        FormatArg(static_cast<const void*>(&kAnchor)),
        FormatArg(QString()),
        FormatArg(std::numeric_limits<long long>::min()),
        FormatArg(INT_MAX),
        FormatArg(QString::fromUtf8("\xC3\xBCmlaut \xF0\x9F\x98\x80")),
        FormatArg(-1e300),
        FormatArg(std::numeric_limits<double>::quiet_NaN()),
        FormatArg(4000000000u),
        FormatArg(QChar(0x20AC)),
        FormatArg(0),
        FormatArg(1e-5),
    };
    return args;
}

std::optional<QString> TryFormat(const QString& format, std::span<const FormatArg> args) {
    try {
        return Format(format, args);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// Arguments that fit a format string: one per directive, of the directive's
// type, at the position the directive takes it from.
std::vector<FormatArg> ArgumentsFor(const QString& format) {
    enum Kind { kInt, kReal, kText, kPointer };
    std::vector<Kind> kinds;
    qsizetype next = 0;
    const auto use = [&](qsizetype at, Kind kind) {
        if (at >= qsizetype(kinds.size()))
            kinds.resize(std::size_t(at + 1), kInt);
        kinds[std::size_t(at)] = kind;
    };
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] != QLatin1Char('%'))
            continue;
        if (++i < format.size() && format[i] == QLatin1Char('%'))
            continue;
        const auto number = [&]() -> qsizetype {
            if (i < format.size() && format[i] == QLatin1Char('*')) {
                ++i;
                use(next++, kInt);
                return 0;
            }
            qsizetype n = -1;
            while (i < format.size() && format[i].isDigit() && n < 1000)
                n = qMax<qsizetype>(n, 0) * 10 + format[i++].digitValue();
            return n;
        };
        const qsizetype first = number();
        if (i < format.size() && format[i] == QLatin1Char(':')) {
            ++i;
            next = qMax<qsizetype>(first, 0);
        }
        if (i < format.size() && format[i] == QLatin1Char('-'))
            ++i;
        number();
        if (i < format.size() && format[i] == QLatin1Char('.')) {
            ++i;
            number();
        }
        if (i >= format.size())
            break;
        switch (format[i].toLower().toLatin1()) {
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm':
            use(next++, kReal);
            break;
        case 's':
            use(next++, kText);
            break;
        case 'p':
            use(next++, kPointer);
            break;
        default:
            use(next++, kInt);
            break;
        }
    }
    std::vector<FormatArg> args;
    for (const Kind kind : kinds) {
        switch (kind) {
        case kInt:
            args.emplace_back(7);
            break;
        case kReal:
            args.emplace_back(1.5);
            break;
        case kText:
            args.emplace_back(QStringLiteral("x"));
            break;
        case kPointer:
            args.emplace_back(static_cast<const void*>(&kAnchor));
            break;
        }
    }
    return args;
}

// ---- Directives made from bytes, and the text they must give --------------------

// The bytes of an input, one at a time; 0 once they are used up.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes)
        : FBytes(bytes) {}
    bool AtEnd() const { return FPos >= FBytes.size(); }
    int Next() { return AtEnd() ? 0 : std::uint8_t(FBytes[FPos++]); }

private:
    const QByteArray& FBytes;
    qsizetype FPos = 0;
};

using ModelValue = std::variant<std::int64_t, double, QString, const void*>;

const std::int64_t kIntegers[] = {0,
                                  1,
                                  -1,
                                  7,
                                  42,
                                  -42,
                                  255,
                                  65535,
                                  1234567,
                                  -99999,
                                  INT32_MAX,
                                  INT32_MIN,
                                  std::int64_t(INT32_MAX) + 1,
                                  std::int64_t(INT32_MIN) - 1,
                                  std::int64_t(UINT32_MAX),
                                  std::int64_t(UINT32_MAX) + 1,
                                  INT64_MAX,
                                  INT64_MIN};
const double kReals[] = {0.0,
                         1.0,
                         -1.5,
                         3.14159,
                         2.5,
                         0.125,
                         1234567.891,
                         -9876.54321,
                         -0.001,
                         0.5,
                         9.5,
                         0.05,
                         999999.5,
                         1e-5,
                         1e20,
                         123456789012.0,
                         99.995,
                         1.0 / 3.0,
                         -2.0 / 3.0,
                         6.02214076e23,
                         1.7976931348623157e308,
                         5e-324,
                         std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
const char16_t* const kTexts[] = {u"",
                                  u"a",
                                  u"text",
                                  u"Gr\u00fc\u00dfe",
                                  u"\u20ac",
                                  u"x y z",
                                  u"emoji \U0001F600",
                                  u"%s",
                                  u"a longer text with blanks"};
const void* const kPointers[] = {nullptr, &kAnchor, reinterpret_cast<const void*>(0xDEADBEEF),
                                 reinterpret_cast<const void*>(~std::uintptr_t(0))};

template <typename T, std::size_t N>
const T& Pick(const T (&values)[N], int byte) {
    return values[std::size_t(byte) % N];
}

FormatArg ToFormatArg(const ModelValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return FormatArg(static_cast<long long>(*i));
    if (const auto* d = std::get_if<double>(&value))
        return FormatArg(*d);
    if (const auto* t = std::get_if<QString>(&value))
        return FormatArg(*t);
    return FormatArg(std::get<const void*>(value));
}

// Digits of a number in base 10 or 16 (upper case), written out.
QString Digits(std::uint64_t value, unsigned base) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QString ZeroPadded(QString digits, qint64 precision) {
    while (precision > digits.size())
        digits.prepend(u'0');
    return digits;
}

// Integers: "d" signed; "u" and "x" unsigned, a negative value as its two's
// complement in 32 bits when it fits them, else in 64; precision the least
// number of digits.
QString ModelInteger(char type, std::int64_t value, qint64 precision) {
    if (type == 'd') {
        const std::uint64_t magnitude =
            value < 0 ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
        return (value < 0 ? QStringLiteral("-") : QString()) +
               ZeroPadded(Digits(magnitude, 10), precision);
    }
    const bool fits32 = value >= INT32_MIN && value <= INT32_MAX;
    const std::uint64_t bits = fits32 ? std::uint64_t(std::uint32_t(value)) : std::uint64_t(value);
    return ZeroPadded(Digits(bits, type == 'x' ? 16 : 10), precision);
}

// A finite real as its exact decimal digits: value = 0.digits * 10^exponent,
// digits without leading zeros (none for zero). A double is an integer of 53
// bits times 2^(e - 53), e from frexp, whose decimal expansion ends after
// 53 - e places (1074 at most): to_chars with that many rounds nothing.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal ExactDecimal(double value) {
    static char buffer[2048];
    int e = 0;
    std::frexp(value, &e);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed, std::clamp(53 - e, 0, 1074));
    const std::string text(buffer, result.ptr);
    const std::size_t point = std::min(text.find('.'), text.size());
    Decimal d;
    d.negative = std::signbit(value);
    d.digits = text;
    if (point < text.size())
        d.digits.erase(point, 1);
    d.exponent = int(point);
    const std::size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos)
        return Decimal{d.negative, {}, 0};
    d.digits.erase(0, first);
    d.exponent -= int(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

// Keeps the first "keep" digits (0 or fewer: none) and rounds half away from
// zero: up when the first digit dropped is 5 or more.
Decimal Rounded(Decimal d, int keep) {
    if (keep >= int(d.digits.size()))
        return d;
    const bool up = keep >= 0 && d.digits[std::size_t(keep)] >= '5';
    d.digits.resize(std::size_t(std::max(keep, 0)));
    if (up) {
        int at = keep - 1;
        while (at >= 0 && d.digits[std::size_t(at)] == '9')
            d.digits[std::size_t(at--)] = '0';
        if (at >= 0) {
            ++d.digits[std::size_t(at)];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        }
    }
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    if (d.digits.empty())
        d.exponent = 0;
    return d;
}

// The digit at a position: 0 the first after the point, -1 the last before it.
char DigitAt(const Decimal& d, int position) {
    const int index = d.exponent + position;
    return index >= 0 && index < int(d.digits.size()) ? d.digits[std::size_t(index)] : '0';
}

// Fixed: all integer digits (at least "0"), "." and exactly "places" more,
// "," between every three integer digits when grouped.
std::string Fixed(const Decimal& value, int places, bool grouped) {
    const Decimal d = Rounded(value, value.exponent + places);
    std::string text;
    const int integerDigits = std::max(d.exponent, 1);
    for (int i = integerDigits; i > 0; --i) {
        text += DigitAt(d, -i);
        if (grouped && i > 1 && (i - 1) % 3 == 0)
            text += ',';
    }
    if (places > 0)
        text += '.';
    for (int i = 0; i < places; ++i)
        text += DigitAt(d, i);
    return text;
}

// Scientific with "significant" digits: "d.ddd" then "E", the exponent's sign
// and at least "exponentDigits" digits; without trailing zeros when chopped.
std::string Scientific(const Decimal& value, int significant, int exponentDigits, bool chop) {
    const Decimal d = Rounded(value, significant);
    std::string mantissa;
    for (int i = 0; i < significant; ++i)
        mantissa += i < int(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
    if (chop)
        mantissa.erase(std::max<std::size_t>(mantissa.find_last_not_of('0') + 1, 1));
    if (mantissa.size() > 1)
        mantissa.insert(1, 1, '.');
    const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    std::string digits = std::to_string(std::abs(exponent));
    digits.insert(0, std::size_t(std::max(exponentDigits - int(digits.size()), 0)), '0');
    return mantissa + 'E' + (exponent < 0 ? '-' : '+') + digits;
}

// General: with "significant" digits, scientific (two exponent digits) when
// the exponent of the rounded value is below -4 or not below "significant",
// else fixed; trailing zeros and a bare point dropped either way.
std::string General(const Decimal& value, int significant) {
    const Decimal d = Rounded(value, significant);
    const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    if (exponent < -4 || exponent >= significant)
        return Scientific(value, significant, 2, true);
    std::string text = Fixed(value, significant - 1 - exponent, false);
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

// A precision outside 0..18 is none: the default of the type.
int PrecisionOr(qint64 precision, int fallback) {
    return precision < 0 || precision > 18 ? fallback : int(precision);
}

// Reals: NAN, INF and -INF for every type; "f" fixed (2 places by default),
// "e" scientific with that many significant digits (15 by default, at least 1)
// and an exponent of at least three digits, "g" general with that many
// significant digits (15 by default, at least 1), "n" and "m" fixed with ","
// between every three integer digits. Rounding is half away from zero, on the
// exact binary value; a negative value keeps its "-" when it rounds to zero.
QString ModelReal(char type, double value, qint64 precision) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const Decimal d = ExactDecimal(value);
    std::string text;
    switch (type) {
    case 'f':
        text = Fixed(d, PrecisionOr(precision, 2), false);
        break;
    case 'e':
        text = Scientific(d, std::max(PrecisionOr(precision, 15), 1), 3, false);
        break;
    case 'g':
        text = General(d, std::max(PrecisionOr(precision, 15), 1));
        break;
    default:
        text = Fixed(d, PrecisionOr(precision, 2), true);
        break;
    }
    if (d.negative)
        text.insert(0, 1, '-');
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString ModelConvert(char type, const ModelValue& value, qint64 precision) {
    switch (type) {
    case 'd':
    case 'u':
    case 'x':
        return ModelInteger(type, std::get<std::int64_t>(value), precision);
    case 's': {
        const QString& text = std::get<QString>(value);
        return precision >= 0 && precision < text.size() ? text.left(precision) : text;
    }
    case 'p':
        return ZeroPadded(Digits(std::uintptr_t(std::get<const void*>(value)), 16),
                          qint64(sizeof(void*) * 2));
    default:
        return ModelReal(type, std::get<double>(value), precision);
    }
}

// The type letters by the kind of argument they take.
const char kIntegerTypes[] = {'d', 'u', 'x'};
const char kRealTypes[] = {'f', 'e', 'g', 'n', 'm'};

char TypeFor(const ModelValue& value, int byte) {
    switch (value.index()) {
    case 0:
        return Pick(kIntegerTypes, byte);
    case 1:
        return Pick(kRealTypes, byte);
    case 2:
        return 's';
    default:
        return 'p';
    }
}

ModelValue NewValue(char type, int byte) {
    switch (type) {
    case 'd':
    case 'u':
    case 'x':
        return Pick(kIntegers, byte);
    case 's':
        return QString::fromUtf16(Pick(kTexts, byte));
    case 'p':
        return Pick(kPointers, byte);
    default:
        return Pick(kReals, byte);
    }
}

// Literal pieces: never a "%".
const char16_t* const kLiterals[] = {u"a",          u" ",  u"Text: ", u"\u00e4", u"\u20ac",
                                     u"\U0001F600", u"\t", u":",      u"*",      u"-",
                                     u".",          u"0",  u"12",     u"\r\n"};

// A format made from bytes, its arguments and the text it must give.
struct Generated {
    QString format;
    std::vector<ModelValue> args;
    QString expected;
    // A width or precision above 65535 (taken from an argument) makes the
    // format invalid: Format raises EConvertError.
    bool invalid = false;
};

constexpr qint64 kMaxField = 65535;

// One directive: "%" [index ":"] ["-"] [width] ["." precision] type, where
// index sets the argument the directive goes on from, and width and precision
// may be "*", the next integer argument. Arguments are made as directives
// need them; a directive that meets one made already takes a type that fits it.
void GenerateDirective(ByteReader& in, Generated& g, std::size_t& next) {
    static const char types[] = {'d', 'u', 'x', 's', 'p', 'f', 'e', 'g', 'n', 'm'};
    const char wanted = Pick(types, in.Next());
    const int options = in.Next();
    QString directive = QStringLiteral("%");
    if (options & 32) {
        next = std::size_t(in.Next()) % (g.args.size() + 1);
        directive += QString::number(next) + u':';
    }
    const bool leftAlign = options & 1;
    if (leftAlign)
        directive += u'-';
    // A "*" takes the next argument: one made here, or one made already when
    // that is an integer.
    const auto star = [&](qint64& number) {
        if (next < g.args.size() && !std::holds_alternative<std::int64_t>(g.args[next]))
            return false;
        if (next == g.args.size())
            g.args.emplace_back(std::int64_t(in.Next() % 34) - 3);
        number = std::get<std::int64_t>(g.args[next++]);
        return true;
    };
    qint64 width = -1;
    if ((options & 4) && star(width))
        directive += u'*';
    else if (options & 2)
        directive += QString::number(width = in.Next() % 30);
    qint64 precision = -1;
    if (options & 24) {
        directive += u'.';
        if ((options & 16) && star(precision))
            directive += u'*';
        else if (options & 8)
            directive += QString::number(precision = in.Next() % 24);
    }
    if (width > kMaxField || precision > kMaxField) {
        g.format += directive + QChar(wanted);
        g.invalid = true;
        return;
    }
    char type = wanted;
    if (next < g.args.size())
        type = TypeFor(g.args[next], in.Next());
    else
        g.args.push_back(NewValue(type, in.Next()));
    directive += options & 64 ? QChar(type).toUpper() : QChar(type);
    QString text = ModelConvert(type, g.args[next++], precision);
    if (width > text.size()) {
        const QString pad(width - text.size(), u' ');
        text = leftAlign ? text + pad : pad + text;
    }
    g.format += directive;
    g.expected += text;
}

Generated GenerateFormat(const QByteArray& bytes) {
    Generated g;
    ByteReader in(bytes);
    std::size_t next = 0;
    while (!in.AtEnd() && !g.invalid) {
        const int kind = in.Next() % 4;
        if (kind == 0) {
            const QString literal = QString::fromUtf16(Pick(kLiterals, in.Next()));
            g.format += literal;
            g.expected += literal;
        } else if (kind == 1) {
            g.format += QStringLiteral("%%");
            g.expected += u'%';
        } else {
            GenerateDirective(in, g, next);
        }
    }
    return g;
}

void CheckGenerated(const QByteArray& bytes) {
    const Generated g = GenerateFormat(bytes);
    std::vector<FormatArg> args;
    for (const ModelValue& value : g.args)
        args.push_back(ToFormatArg(value));
    const std::optional<QString> result = TryFormat(g.format, args);
    if (g.invalid) {
        FUZZ_CHECK(!result, Fuzz::Escaped(g.format) + QStringLiteral(" gives ") +
                                Fuzz::Escaped(*result) + QStringLiteral(", not EConvertError"));
        return;
    }
    FUZZ_CHECK(result && *result == g.expected,
               Fuzz::Escaped(g.format) + QStringLiteral(" gives ") +
                   (result ? Fuzz::Escaped(*result) : QStringLiteral("EConvertError")) +
                   QStringLiteral(", model ") + Fuzz::Escaped(g.expected));
    // Arguments no directive takes change nothing.
    args.emplace_back(QStringLiteral("unused"));
    args.emplace_back(1);
    const std::optional<QString> withMore = TryFormat(g.format, args);
    FUZZ_CHECK(withMore && *withMore == g.expected,
               Fuzz::Escaped(g.format) + QStringLiteral(" with more arguments"));
}

void CheckCarriedTranslations() {
    int checked = 0;
    int misfits = 0;
    QDirIterator it(QStringLiteral(":/locale"), {QStringLiteral("*.mo")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const auto catalog = MoCatalog::Parse(file.readAll());
        if (!catalog)
            continue;
        for (auto entry = catalog->Entries().constBegin(); entry != catalog->Entries().constEnd();
             ++entry) {
            if (!entry.key().contains(QLatin1Char('%')))
                continue;
            const std::vector<FormatArg> args = ArgumentsFor(entry.key());
            if (!TryFormat(entry.key(), args))
                continue;
            ++checked;
            if (!TryFormat(entry.value(), args)) {
                ++misfits;
                std::fprintf(stderr,
                             "==fuzz== %s: translation does not fit its original\n  %s\n  %s\n",
                             qPrintable(path), qPrintable(Fuzz::Escaped(entry.key())),
                             qPrintable(Fuzz::Escaped(entry.value())));
            }
        }
    }
    std::fprintf(stderr, "==fuzz== carried format strings checked: %d, misfits: %d\n", checked,
                 misfits);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    Fuzz::Initialize(argc, argv);
    CheckCarriedTranslations();
    return 0;
}

// Flags: bits 0-3 how many of the fixed arguments are given, bit 4 the rest
// made into directives (see GenerateFormat) instead of read as the format.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Input input(data, size);
    if (input.flags & 16) {
        CheckGenerated(input.rest);
        return 0;
    }
    const QString format = QString::fromUtf8(input.rest);
    const std::vector<FormatArg>& all = Arguments();
    const std::size_t count = input.flags % (all.size() + 1);
    // A copy of exactly count arguments, so that reading past them is a
    // heap overflow AddressSanitizer sees.
    const std::vector<FormatArg> given(all.begin(), all.begin() + std::ptrdiff_t(count));
    const std::optional<QString> result = TryFormat(format, given);

    if (!format.contains(QLatin1Char('%')))
        FUZZ_CHECK(result && *result == format, Fuzz::Escaped(format));
    // What a format makes of its arguments does not change when more follow.
    if (result) {
        const std::optional<QString> withAll = TryFormat(format, all);
        FUZZ_CHECK(withAll && *withAll == *result,
                   Fuzz::Escaped(format) + QStringLiteral(" with more arguments: ") +
                       (withAll ? Fuzz::Escaped(*withAll) : QStringLiteral("EConvertError")));
    }
    return 0;
}
