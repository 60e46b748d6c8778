#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <variant>

// One argument of Format: an integer, a floating-point number, a text or a pointer.
class FormatArg {
public:
    FormatArg(int v)
        : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(long v)
        : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(long long v)
        : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(unsigned v)
        : FValue(static_cast<std::int64_t>(v)) {}
    FormatArg(double v)
        : FValue(v) {}
    FormatArg(const QString& v)
        : FValue(v) {}
    FormatArg(const char* v)
        : FValue(QString::fromUtf8(v)) {}
    FormatArg(QChar v)
        : FValue(QString(v)) {}
    FormatArg(const void* v)
        : FValue(v) {}
    FormatArg(bool) = delete;

    using Value = std::variant<std::int64_t, double, QString, const void*>;
    const Value& value() const { return FValue; }

private:
    Value FValue;
};

// Formats like the classic runtime-library Format:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// with the types d u x e f g n m p s and "%%" for a percent sign; index, width
// and precision may be "*" (taken from the next integer argument). It is
// type-safe: a format that does not fit its arguments raises EConvertError and
// never reads past the arguments given. A width or precision above 65535 is an
// invalid format too, so no argument can make the result exhaust memory.
QString Format(const QString& format, std::span<const FormatArg> args);
QString Format(const QString& format, std::initializer_list<FormatArg> args);
