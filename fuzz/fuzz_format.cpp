// Format against a fixed list of arguments of mixed types: it returns or raises
// EConvertError, and never reads past the arguments it is given.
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

#include <climits>
#include <cstdio>
#include <limits>
#include <optional>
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::Input input(data, size);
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
