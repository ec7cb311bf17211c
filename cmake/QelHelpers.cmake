# qel_add_library(name [ENGINE] [PUBLIC lib...] [PRIVATE lib...] [EXCLUDE file...]):
# one library per code folder, sources globbed so that adding a file needs no
# edit of a shared list (files named in EXCLUDE stay out). PUBLIC are the
# libraries its headers need (passed on to its users); PRIVATE the ones only
# its sources use, so that an edge nobody uses shows. An ENGINE library's
# sources see no widget header (see qel_check_engine).
function(qel_add_library name)
    cmake_parse_arguments(ARG "ENGINE" "" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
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
    if(ARG_ENGINE)
        # The Qt include root is on every Qt target's path, so <QtWidgets/...>
        # is always found; every Qt Widgets header (and those of PrintSupport
        # and Charts, which build on it) first includes the one this folder
        # holds in its place, which stops the build.
        target_include_directories(${name} BEFORE PRIVATE ${PROJECT_SOURCE_DIR}/cmake/engine-guard)
        set_property(GLOBAL APPEND PROPERTY QEL_ENGINE_LIBRARIES ${name})
    endif()
endfunction()

# The libraries and Qt modules a target links, its own and those they pass
# on, each once (imported targets included; generator expressions left out).
function(qel_linked_closure target out)
    set(_todo ${target})
    set(_seen "")
    while(_todo)
        list(POP_FRONT _todo _t)
        if(NOT TARGET ${_t})
            continue()
        endif()
        get_target_property(_imported ${_t} IMPORTED)
        set(_links "")
        if(NOT _imported)
            get_target_property(_own ${_t} LINK_LIBRARIES)
            if(_own)
                list(APPEND _links ${_own})
            endif()
        endif()
        get_target_property(_passed ${_t} INTERFACE_LINK_LIBRARIES)
        if(_passed)
            list(APPEND _links ${_passed})
        endif()
        foreach(_l ${_links})
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _l "${_l}")
            if(_l MATCHES "^\\$<" OR NOT TARGET ${_l} OR _l IN_LIST _seen)
                continue()
            endif()
            list(APPEND _seen ${_l})
            list(APPEND _todo ${_l})
        endforeach()
    endwhile()
    set(${out} ${_seen} PARENT_SCOPE)
endfunction()

# Stops the configuration when an engine library, or an ENGINE test, links
# Qt Widgets (or a module built on it) or a library that does, however far
# down: the engine's link interface carries no widgets.
function(qel_check_engine target)
    qel_linked_closure(${target} _linked)
    get_property(_engine GLOBAL PROPERTY QEL_ENGINE_LIBRARIES)
    foreach(_l ${_linked})
        if(_l MATCHES "^Qt6::(Widgets|PrintSupport|Charts|OpenGLWidgets)$")
            message(FATAL_ERROR "${target} is engine code but links ${_l}")
        endif()
        get_target_property(_imported ${_l} IMPORTED)
        get_target_property(_type ${_l} TYPE)
        if(NOT _imported AND _type STREQUAL "STATIC_LIBRARY" AND NOT _l IN_LIST _engine
           AND NOT _l STREQUAL "testengine")
            message(FATAL_ERROR "${target} is engine code but links ${_l}, which is not")
        endif()
    endforeach()
endfunction()

# qel_add_test_program(target source...): a program of the tests, in
# build/tests, keeping the user's folders in one of its own from before its
# main runs (tests/testsupport/OwnFolders.h), whatever main it has.
function(qel_add_test_program target)
    add_executable(${target} ${ARGN} $<TARGET_OBJECTS:testownfolders>)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# qel_add_test(name [ENGINE] LIBS lib...): tests/<name>/tst_<name>.cpp as a
# CTest entry. An ENGINE test links the engine's test help only (testengine),
# no widget library, and starts no QApplication (tests/testsupport/EngineMain.h).
function(qel_add_test name)
    cmake_parse_arguments(ARG "ENGINE" "" "LIBS;SOURCES" ${ARGN})
    qel_add_test_program(tst_${name} tst_${name}.cpp ${ARG_SOURCES})
    if(ARG_ENGINE)
        target_link_libraries(tst_${name} PRIVATE Qt6::Test testengine ${ARG_LIBS})
        qel_check_engine(tst_${name})
    else()
        target_link_libraries(tst_${name} PRIVATE Qt6::Test testsupport ${ARG_LIBS})
    endif()
    # Test programs are most of the build: light optimisation and line tables
    # only (enough for a backtrace) halve their compile time, and the Qt
    # headers come precompiled (tests/CMakeLists.txt). The program's own
    # libraries keep their full build type.
    target_compile_options(tst_${name} PRIVATE ${QEL_TEST_FLAGS})
    if(ARG_ENGINE)
        target_precompile_headers(tst_${name} REUSE_FROM testpch_engine)
    else()
        target_precompile_headers(tst_${name} REUSE_FROM testpch_widgets)
    endif()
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
