#pragma once

#include <QString>

// The texts of the error boxes, without showing anything: the windows'
// boxes (ErrorTrap), the failures (Failure::text) and the print results
// read them alike.
namespace ErrorText {

// Number shown for an error that carries none of its own.
constexpr int GeneralErrorNumber = 5;

// "错误信息: " + description, and when context is not empty a line break,
// "错误描述: " and the context.
QString showErrorText(const QString &description, const QString &context = QString());

// Where a trapped procedure lives, for the unexpected-error text.
enum class ErrorPlace { Form, Module };

// "Error <number> (<description>) in procedure <procedure> of Form <holder>"
// (or "of Module <holder>").
QString unexpectedErrorText(qint64 number, const QString &description, const QString &procedure, const QString &holder,
                            ErrorPlace place);
inline QString formErrorText(qint64 number, const QString &description, const QString &procedure, const QString &form)
{
    return unexpectedErrorText(number, description, procedure, form, ErrorPlace::Form);
}
inline QString moduleErrorText(qint64 number, const QString &description, const QString &procedure,
                               const QString &module)
{
    return unexpectedErrorText(number, description, procedure, module, ErrorPlace::Module);
}

} // namespace ErrorText
