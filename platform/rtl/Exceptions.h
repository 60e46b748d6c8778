#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of every exception the system raises: a message plus the class name
// that logs and dialogs show.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    ~Exception() override;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message);
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return FWhat.constData(); }

private:
    QString FMessage;
    QByteArray FWhat;
};

// Declares an exception class whose ClassName() is its own name.
#define JX_DECLARE_EXCEPTION(Name, Base)                                                           \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        QString ClassName() const override { return QStringLiteral(#Name); }                       \
    };

// The silent abort: ends an operation without any message box.
class EAbort : public Exception {
public:
    EAbort();
    explicit EAbort(const QString& message)
        : Exception(message) {}
    QString ClassName() const override { return QStringLiteral("EAbort"); }
};

JX_DECLARE_EXCEPTION(EListError, Exception)
JX_DECLARE_EXCEPTION(EAssertionFailed, Exception)
JX_DECLARE_EXCEPTION(EConvertError, Exception)
JX_DECLARE_EXCEPTION(EAbstractError, Exception)
JX_DECLARE_EXCEPTION(EInOutError, Exception)
JX_DECLARE_EXCEPTION(EOSError, Exception)
JX_DECLARE_EXCEPTION(EStreamError, Exception)
JX_DECLARE_EXCEPTION(EFOpenError, EStreamError)
JX_DECLARE_EXCEPTION(EFCreateError, EStreamError)
JX_DECLARE_EXCEPTION(EEncodingError, EStreamError)
JX_DECLARE_EXCEPTION(EReadError, EStreamError)
JX_DECLARE_EXCEPTION(EWriteError, EStreamError)
JX_DECLARE_EXCEPTION(EOutOfMemory, Exception)

// The message of any standard exception: ours as given, others from what().
QString ExceptionMessage(const std::exception& e);
// The class name of any standard exception: ours name their class, others are
// named by their demangled C++ type.
QString ExceptionClassName(const std::exception& e);

// Raises EAssertionFailed with "<message> (<unit>, line <line>)" unless
// condition holds. Unit and line are the fixed ones the caller names.
void Assert(bool condition, const QString& message, const char* unitName, int line);

// Raises EListError "List index out of bounds (<index>)".
[[noreturn]] void RaiseListIndexError(qsizetype index);
