#include "mdThisPrint.h"

namespace mdThisPrint {

QString savedNotPrintedText(const QString &saved, const QString &printError)
{
    return saved + QStringLiteral("，但单据没有打印：") + printError;
}

} // namespace mdThisPrint
