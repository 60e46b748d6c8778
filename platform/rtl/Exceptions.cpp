/*
 * Carries exception messages in two forms and turns caught exceptions into text for display. The
 * two reporting functions ask classes derived from Exception directly and fall back to the
 * standard interface for others.
 */
#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Format.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

Exception::Exception(const QString& message) {
    SetMessage(message);
}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message) {
    FMessage = message;
    // what() returns a pointer into this UTF-8 copy, so it converts nothing and can be noexcept;
    // both forms must change together.
    FWhat = message.toUtf8();
}

EAbort::EAbort()
    : Exception(QStringLiteral("Operation aborted")) {}

void Assert(bool condition, const QString& message, const char* unitName, int line) {
    if (condition)
        return;
    throw EAssertionFailed(
        Format(QStringLiteral("%s (%s, line %d)"), {message, QString::fromLatin1(unitName), line}));
}

void RaiseListIndexError(qsizetype index) {
    throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {index}));
}

QString ExceptionMessage(const std::exception& e) {
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->Message();
    return QString::fromUtf8(e.what());
}

QString ExceptionClassName(const std::exception& e) {
    if (const auto* exception = dynamic_cast<const Exception*>(&e))
        return exception->ClassName();
    int status = 0;
    // The demangler allocates its result with malloc, so free releases it; if demangling fails,
    // the raw type name is used.
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status), &std::free);
    return QString::fromUtf8(status == 0 && name ? name.get() : typeid(e).name());
}
