# cmake -DBUILD_DIR=<build> -DWORK_DIR=<dir> -P ListFields.cmake
# Exit status 1 when a wrong field builds, or the control does not.

set(_windows "#include \"CloseHousePayAfter.h\"\n#include \"frmOutSale.h\"\n#include \"frmPrintHC.h\"\n#include \"BillLineLists.h\"\n")
# name | source ("@" for ";") | what the compiler must say ("" = it must build)
set(_probes
    "control|${_windows}QString probe(frmOutSale &w, frmPrintHC &h) { w.lvwDetail->setValue(0, frmOutSale::Column::Free, true)@ return w.lvwDetail->text(0, frmOutSale::Column::Remark) + h.lvwThis->text(0, frmPrintHC::Column::ThisCode)@ }\n|"
    "another list's field|${_windows}QString probe(frmOutSale &w) { return w.lvwDetail->text(0, frmPrintHC::Column::ThisCode)@ }\n|use of deleted function"
    "a field of the same place in another list|${_windows}QVariant probe(frmOutSale &w) { return w.lvwDetail->value(0, BillLineLists::LineField::Due)@ }\n|use of deleted function"
    "a bare number|${_windows}QString probe(frmOutSale &w) { return w.lvwDetail->text(0, 5)@ }\n|use of deleted function"
    "a plain enum|${_windows}enum { Remark = 5 }@\nQString probe(frmOutSale &w) { return w.lvwDetail->text(0, Remark)@ }\n|use of deleted function"
    "a write by number|${_windows}void probe(frmOutSale &w) { w.lvwDetail->setValue(0, 4, true)@ }\n|use of deleted function"
    "configured control|${_windows}QVariant probe(CloseHousePayAfter &p) { return p.lvwPayAfter->value(0, CheckoutQueries::OnAccountField::OughtMoney)@ }\n|"
    "a configured list by number|${_windows}QVariant probe(CloseHousePayAfter &p) { return p.lvwPayAfter->value(0, 12)@ }\n|use of deleted function")

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/CompileProbes.cmake)
compile_probes("${BUILD_DIR}" "${WORK_DIR}" frontdesk "a list takes a field that is not its own" _failed ${_probes})
if(_failed)
    message(FATAL_ERROR "listfields: a list takes another list's field or a number, or the check could not run")
endif()
