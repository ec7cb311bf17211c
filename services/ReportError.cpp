/*
 * Wraps a user-facing description as a printing failure for the caller to throw.
 */
#include "ReportError.h"

#include "Failure.h"

namespace ReportError {

Failure::Raised failed(const QString &description)
{
    return Failure::Raised(Failure::printing(description));
}

} // namespace ReportError
