#pragma once

#include "Failure.h"

#include <QString>

// The one refusal of a delete that something still refers to, shared by
// every list that deletes rows other rows may name.
namespace DeleteRefusal {

inline const QString InUseText = QStringLiteral("不能删除此数据，因为它已经使用！");

inline Failure inUse()
{
    return Failure::refusal(InUseText, Failure::Icon::Information);
}

} // namespace DeleteRefusal
