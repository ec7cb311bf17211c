# cmake -DBUILD_DIR=<build> -DLIBRARIES=foundation,services,... -DWORK_DIR=<dir> -P EngineGuard.cmake
# Compiles each probe with each library's own compile command and checks
# the outcome. Exit status 1 when any outcome is not the expected one.

# name | source ("@" for ";", which would split the list) | what the compiler
# must say ("" = it must build)
set(_probes
    "control|#include <QString>\nQString probe() { return QStringLiteral(\"x\")@ }\n|"
    "QMessageBox|#include <QMessageBox>\n|QMessageBox: No such file or directory"
    "QtWidgets/QMessageBox|#include <QtWidgets/QMessageBox>\nvoid probe() { QMessageBox::about(nullptr, {}, {})@ }\n|engine code includes a widget header"
    "QWidget|#include <QWidget>\n|QWidget: No such file or directory"
    "QtWidgets/QApplication|#include <QtWidgets/QApplication>\n|engine code includes a widget header"
    "QPrinter|#include <QPrinter>\n|QPrinter: No such file or directory"
    "QtPrintSupport/QPrinter|#include <QtPrintSupport/QPrinter>\n|engine code includes a widget header")

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/CompileProbes.cmake)
string(REPLACE "," ";" _libraries "${LIBRARIES}")
if(NOT _libraries)
    message(FATAL_ERROR "no engine library named")
endif()
set(_failed 0)
foreach(_lib ${_libraries})
    compile_probes("${BUILD_DIR}" "${WORK_DIR}" ${_lib} "a widget header is reachable from the engine" _result
                   ${_probes})
    if(_result)
        set(_failed 1)
    endif()
endforeach()
if(_failed)
    message(FATAL_ERROR "engineguard: an engine library's sources can reach a widget header, or the check could not run")
endif()
