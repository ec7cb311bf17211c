#pragma once

class QWidget;
class Report;

// The print preview of a report (the report itself paints without widgets).
namespace ReportPreview {

// Shows the report's print preview modally (through Dialogs::execModal);
// raises what painting the report raised.
int preview(Report &report, QWidget *parent = nullptr);

} // namespace ReportPreview
