#pragma once

#include "Failure.h"

#include <QString>

// A report's layout, data or printing fault, raised with the text shown to
// the user; its failure comes from Failure::Source::Printing.
namespace ReportError {

Failure::Raised failed(const QString &description);

// Whether a caught failure is a print job's, for a catch that handles only
// those.
inline bool isPrinting(const Failure::Raised &raised)
{
    return raised.failure().source() == Failure::Source::Printing;
}

} // namespace ReportError
