#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// The number and description an error box shows for a caught error, without
// showing anything: the windows' boxes (ErrorTrap) and the print results read
// them alike.
namespace ErrorText {

// An error carrying the number the unexpected-error box shows.
class NumberedError : public std::runtime_error
{
public:
    NumberedError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

// Number shown for an error that carries none of its own.
constexpr int GeneralErrorNumber = 5;

// The number and description of a caught error, as the box shows them:
// database errors and NumberedError carry their own, the overflow error its
// number 6; anything else is number 5 with its message.
int errorNumber(const std::exception &error);
QString errorDescription(const std::exception &error);
int errorNumber(std::exception_ptr error);
QString errorDescription(std::exception_ptr error);

} // namespace ErrorText
