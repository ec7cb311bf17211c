#pragma once

#include <QString>

// The windows' right check: the engine answers whether a right is held
// (Puissance::hasPuissance), this tells the operator when it is not.
namespace RightCheck {

// True when the signed-in operator holds the right of that exact code;
// otherwise shows "您没有操作此项业务的权限！" and answers false. A right that
// cannot be read shows the read's box and counts as not held.
bool CheckPuissance(const QString &rightCode);

} // namespace RightCheck
