#include "platform/rtl/Exceptions.h"

#include "platform/rtl/Format.h"

Exception::Exception(const QString& message) {
    SetMessage(message);
}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message) {
    FMessage = message;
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
