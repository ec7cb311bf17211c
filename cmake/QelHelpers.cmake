# qel_add_library(name [PUBLIC lib...] [PRIVATE lib...] [EXCLUDE file...]):
# one library per code folder, sources globbed so that adding a file needs no
# edit of a shared list (files named in EXCLUDE stay out). PUBLIC are the
# libraries its headers need (passed on to its users); PRIVATE the ones only
# its sources use, so that an edge nobody uses shows.
function(qel_add_library name)
    cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "qel_add_library(${name}): unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
    endif()
    file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(_file ${ARG_EXCLUDE})
        list(REMOVE_ITEM _src ${CMAKE_CURRENT_SOURCE_DIR}/${_file})
    endforeach()
    if(NOT _src)
        set(_src ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${_src} "// no sources yet\n")
    endif()
    add_library(${name} STATIC ${_src})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC})
    if(ARG_PRIVATE)
        target_link_libraries(${name} PRIVATE ${ARG_PRIVATE})
    endif()
    target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

# qel_add_test(name LIBS lib...): tests/<name>/tst_<name>.cpp as a CTest entry.
function(qel_add_test name)
    cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
    add_executable(tst_${name} tst_${name}.cpp ${ARG_SOURCES})
    set_target_properties(tst_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(tst_${name} PRIVATE Qt6::Test testsupport ${ARG_LIBS})
    # Test programs are most of the build: light optimisation and line tables
    # only (enough for a backtrace) halve their compile time. The program's
    # own libraries keep their full build type.
    target_compile_options(tst_${name} PRIVATE -O1 -g1)
    add_test(NAME ${name} COMMAND tst_${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QEL_NO_DESKTOP_OPEN=1;QEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QEL_PROGRAM_DIR=${QEL_PROGRAM_DIR}"
        TIMEOUT 300
        # A program that cannot run here (no print server, say) skips in
        # initTestCase and shows as skipped, not passed. A single function
        # or data row skipped inside a program that ran does not mark it.
        SKIP_REGULAR_EXPRESSION "SKIP   : [A-Za-z0-9_]+::initTestCase\\(\\)")
    # Benchmarks (folders bench_*) carry the label "bench": a quick local
    # loop skips them with "ctest -LE bench"; CI runs everything.
    if(name MATCHES "^bench_")
        set_tests_properties(${name} PROPERTIES LABELS bench)
    endif()
endfunction()
