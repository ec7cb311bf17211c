#include "RightCheck.h"

#include "ErrorTrap.h"
#include "Puissance.h"

namespace RightCheck {

bool CheckPuissance(const QString &rightCode)
{
    // A right that cannot be read shows the read's box and counts as not held.
    bool held = false;
    ErrorTrap::runRead([&] { held = Puissance::hasPuissance(rightCode); });
    if (held)
        return true;
    ErrorTrap::show(Failure::refusal(QStringLiteral("您没有操作此项业务的权限！")));
    return false;
}

} // namespace RightCheck
