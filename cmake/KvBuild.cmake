# Shared build settings: compiler cache, warnings and precompiled Qt headers.

include(${CMAKE_CURRENT_LIST_DIR}/KvLinkLists.cmake)

find_program(KV_CCACHE ccache)
if(KV_CCACHE)
    # Precompiled headers are only cached when ccache is told to trust them.
    set(KV_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KV_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${KV_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KV_LAUNCHER})
endif()

# GCC collects the garbage of its own heap once the heap passes 128 MiB and again each time it has doubled (its
# defaults on a machine with a gigabyte of memory or more). A unity batch of our sources grows to several hundred MiB,
# and the collections take about a tenth of its compile time; from 512 MiB on, most batches need one or none, for
# about a fifth more memory per compile.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(--param=ggc-min-expand=100 --param=ggc-min-heapsize=524288)
endif()

# The linker: lld, or else gold, link each program in about half the processor time of the default (bfd); every test
# program links most of the libraries.
include(CheckCXXCompilerFlag)
foreach(linker lld gold)
    check_cxx_compiler_flag(-fuse-ld=${linker} KV_LINKER_${linker})
    if(KV_LINKER_${linker})
        add_link_options(-fuse-ld=${linker})
        break()
    endif()
endforeach()

# A program loads only the shared libraries it calls (GCC on Debian links so by default, clang does not): the Thrift
# library, whose records and service are all in headers and generated sources, would otherwise be loaded with the
# TLS libraries it needs by every run, for about 8 million instructions of the dynamic loader at each start.
add_link_options(-Wl,--as-needed)

# A build for "make check-sanitizers": every target, the precompiled header included, is compiled and linked with
# the address and undefined-behaviour sanitisers. Undefined behaviour stops the program instead of only printing a
# report, so that a test that runs into it fails.
option(KV_SANITIZERS "Build with the address and undefined-behaviour sanitisers" OFF)
if(KV_SANITIZERS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Seconds a test may take before CTest stops it; the sanitisers make the heaviest tests several times slower, and
# each run of a program they build five times as long (KV_RUN_ALLOWANCE_FACTOR).
if(KV_SANITIZERS)
    set(KV_TEST_TIMEOUT 600)
    set(KV_RUN_ALLOWANCE_FACTOR 5)
else()
    set(KV_TEST_TIMEOUT 120)
    set(KV_RUN_ALLOWANCE_FACTOR 1)
endif()

# What each run of a program adds to the timeout of the test that starts it, in seconds, by the kind of run: ten
# times what one such run takes alone on a machine whose every core is busy four times over, rounded up (kv_test_runs).
#   quick    ends by itself within a second there: the program's help or version, a generate, the design road, a run
#            of another program of this build, of a library's tool program or of the C compiler, a forked child
#   traced   a quick run under strace: the tracer stops the run at each traced call and every stop waits for a
#            processor, so that its time grows faster than the load (fourteen seconds a run, at a load of six runs
#            a core, on a machine where it took half a second alone)
#   waiting  a quick run that also waits out a bound of its own of at most five seconds (a display that never
#            answers, a tool's wait), which does not grow with the load
#   long     works for seconds alone, such as a death test that uses up the memory it may take
set(KV_RUN_KINDS quick traced waiting long)
set(KV_RUN_ALLOWANCE_quick 10)
set(KV_RUN_ALLOWANCE_traced 20)
set(KV_RUN_ALLOWANCE_waiting 15)
set(KV_RUN_ALLOWANCE_long 300)

# Libraries that reach a higher library's classes only through their headers and virtual calls, and so do not link
# those classes' type information. The undefined-behaviour sanitiser's check of each call against the object's
# dynamic type (vptr) needs it, so that check is left out of these libraries under the sanitisers.
set(KV_NO_VPTR_CHECK_TARGETS kv_devicedb kv_expressions kv_personalities kv_fitter)

set(KV_PCH_HEADERS
    <QtCore/QObject>
    <QtCore/QString>
    <QtCore/QStringList>
    <QtCore/QVariant>
    <QtCore/QVector>
    <QtCore/QHash>
    <QtCore/QMap>
    <QtCore/QDir>
    <QtCore/QFile>
    <QtCore/QFileInfo>
    <QtCore/QXmlStreamReader>
    <QtCore/QXmlStreamWriter>
    <memory>
    <vector>
    <functional>)

# One precompiled header for the whole project, built once and reused by every target. Its headers are Qt Core's
# and the standard library's, and it is built with Qt Core's definitions only, which every target has: GCC refuses
# a precompiled header to a source that lacks a definition the header was built with (such as QT_WIDGETS_LIB).
function(kv_add_precompiled_headers)
    if(KV_NO_PCH)
        return()
    endif()
    add_library(kv_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/KvPch.cpp)
    target_link_libraries(kv_pch PRIVATE Qt5::Core)
    target_compile_options(kv_pch PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_precompile_headers(kv_pch PRIVATE ${KV_PCH_HEADERS})
endfunction()

# kv_add_test_precompiled_header(): the test programs' own precompiled header, the shared one's headers, Qt
# Widgets' QWidget and GoogleTest's, compiled at the test programs' optimisation level. Every test program links Qt
# Widgets (its main runs a widgets application).
function(kv_add_test_precompiled_header)
    if(KV_NO_PCH)
        return()
    endif()
    add_library(kv_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/KvPch.cpp)
    target_link_libraries(kv_test_pch PRIVATE Qt5::Widgets Qt5::Test GTest::gtest)
    target_compile_options(kv_test_pch PRIVATE -Wall -Wextra -Wno-unused-parameter)
    kv_cheap_program_code(kv_test_pch -O0)
    target_precompile_headers(kv_test_pch PRIVATE ${KV_PCH_HEADERS} <QtWidgets/QWidget> <gtest/gtest.h>)
endfunction()

# The default build type's one exception to compiling without optimisation: the code where the program spends its
# time, at -O2 in Develop. These targets and sources are the whole list; every other build type compiles them at its
# own level (Debug without optimisation, for the debugger; Release and RelWithDebInfo as everything else).
set(KV_DEVELOP_OPTIMISED_TARGETS
    kv_expressions  # every expression of a library and a design is scanned, parsed and evaluated here
    kv_fitter)      # the route search and the router
set(KV_DEVELOP_OPTIMISED_SOURCES
    # A picture is turned into PNG rows pixel by pixel.
    toolkit/schematic/KvSchematicRenderer.cpp
    toolkit/schematic/KvPngEncoder.cpp)
set(KV_DEVELOP_OPTIMISATION $<$<CONFIG:Develop>:-O2>)

# kv_target_defaults(target [PCH pch]): the project's warnings and precompiled headers (those of the target pch,
# default kv_pch) for one target. A target of KV_DEVELOP_OPTIMISED_TARGETS is compiled at -O2 in Develop and takes
# no shared precompiled header, which is compiled at the build type's level and which neither compiler accepts at
# another (clang refuses it, GCC can crash on it).
function(kv_target_defaults target)
    cmake_parse_arguments(ARG "" "PCH" "" ${ARGN})
    if(NOT ARG_PCH)
        set(ARG_PCH kv_pch)
    endif()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if((KV_SANITIZERS OR KV_FUZZERS) AND target IN_LIST KV_NO_VPTR_CHECK_TARGETS)
        target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
    endif()
    if(target IN_LIST KV_DEVELOP_OPTIMISED_TARGETS)
        target_compile_options(${target} PRIVATE ${KV_DEVELOP_OPTIMISATION})
    elseif(TARGET ${ARG_PCH})
        target_precompile_headers(${target} REUSE_FROM ${ARG_PCH})
    endif()
endfunction()

# kv_develop_optimised_sources(source...): of the given sources, those KV_DEVELOP_OPTIMISED_SOURCES lists are
# compiled at -O2 in Develop, each alone and without the shared precompiled header (see kv_target_defaults): loops
# where the program spends its time, in a target whose other code is not worth optimising in the default build.
function(kv_develop_optimised_sources)
    foreach(source ${ARGN})
        file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
        if(path IN_LIST KV_DEVELOP_OPTIMISED_SOURCES)
            set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${KV_DEVELOP_OPTIMISATION}"
                SKIP_PRECOMPILE_HEADERS ON SKIP_UNITY_BUILD_INCLUSION ON)
            set_property(GLOBAL APPEND PROPERTY KV_DEVELOP_OPTIMISED_APPLIED ${path})
        endif()
    endforeach()
endfunction()

# kv_check_develop_optimised(): fails the configuration when an entry of the lists above names no target, or no
# source of a library made by kv_add_subsystem (which applies the list), so that a renamed target or source cannot
# silently drop out of the default build's optimisation.
function(kv_check_develop_optimised)
    foreach(target ${KV_DEVELOP_OPTIMISED_TARGETS})
        if(NOT TARGET ${target})
            message(FATAL_ERROR "KV_DEVELOP_OPTIMISED_TARGETS names ${target}, which is no target")
        endif()
    endforeach()
    get_property(applied GLOBAL PROPERTY KV_DEVELOP_OPTIMISED_APPLIED)
    foreach(source ${KV_DEVELOP_OPTIMISED_SOURCES})
        if(NOT source IN_LIST applied)
            message(FATAL_ERROR "KV_DEVELOP_OPTIMISED_SOURCES names ${source}, which no kv_add_subsystem library has")
        endif()
    endforeach()
endfunction()

# kv_cheap_program_code(target level): in an optimised build with line tables (RelWithDebInfo), a test or benchmark
# program's own code is compiled at the given level (-O0 or -O1). Its code is fixtures and assertions around calls
# into the libraries, which keep the build's optimisation, so it runs about as fast and compiles in half (-O0) or
# three quarters (-O1) of the time. Test programs have a precompiled header of their own at -O0; the benchmarks share
# the libraries' -O2 one, which GCC refuses at -O0, and take -O1. The default build (Develop) compiles them without
# optimisation anyway, and Release builds (make bench) as they are.
function(kv_cheap_program_code target level)
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:${level}>)
endfunction()

# kv_add_subsystem(target [LIBS ...]): a static library made of every source in the current folder.
function(kv_add_subsystem target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    kv_develop_optimised_sources(${sources})
    kv_target_defaults(${target})
    kv_unity_build(${target})
endfunction()

# Libraries and test programs are unity builds: their sources are compiled in batches, so that GoogleTest, Qt and
# our headers are read once per batch instead of once per file. File-local helpers (anonymous namespaces, static
# functions, local macros) must therefore have names of their own within a library or test program; shared ones go
# in a header of the folder.
option(KV_UNITY_BUILD "Compile the libraries and test programs as unity builds" ON)
# Each batch compiles and optimises its own copy of every inline and template function its sources use (Qt's, the
# standard library's and ours), so fewer, larger batches cost less in all: 0 puts each library in one batch, at the
# price of a longer recompile of the library when one of its sources changes. Each source that has a header with
# Q_OBJECT includes its moc output at its end, so that the moc code is compiled in the batch, with the headers the
# batch has already read, rather than in a file of its own that reads them again. Test programs are one batch each as
# well, except where a program's file-local helpers or namespace directives are not all unique (kv_add_test's
# BATCH_SIZE).
set(KV_UNITY_BATCH_SIZE 0 CACHE STRING "Sources per unity batch of a library (0: the whole library)")
set(KV_TEST_UNITY_BATCH_SIZE 0 CACHE STRING "Sources per unity batch of a test program (0: the whole program)")
# Targets still compiled one source at a time, until their file-local helpers have names of their own.
set(KV_NO_UNITY_TARGETS)

# kv_unity_build(target [BATCH_SIZE size]): compiles a library's or test program's sources in unity batches of the
# given size (default KV_UNITY_BATCH_SIZE), unless KV_NO_UNITY_TARGETS lists it.
function(kv_unity_build target)
    cmake_parse_arguments(ARG "" "BATCH_SIZE" "" ${ARGN})
    if(target IN_LIST KV_NO_UNITY_TARGETS OR NOT KV_UNITY_BUILD)
        return()
    endif()
    if(NOT DEFINED ARG_BATCH_SIZE)
        set(ARG_BATCH_SIZE ${KV_UNITY_BATCH_SIZE})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ARG_BATCH_SIZE})
    # A type of a file's anonymous namespace used by a class of that file is only a concern across files; in a
    # batch every file looks included, so GCC would warn about each test fixture.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# kv_add_test(target [MESSAGE_BOXES] [BATCH_SIZE size] [LIBS ...]): one GoogleTest executable made of every source
# in the current folder, in unity batches of the given size (default KV_TEST_UNITY_BATCH_SIZE). Each of its tests
# declares that it starts no program, unless kv_test_runs in the same folder declares what it runs. With
# MESSAGE_BOXES, for a program that links the shell, its main installs the shell's message boxes as the prompts of
# code without windows, as the configurator does where it makes its application (kv_test_message_boxes).
function(kv_add_test target)
    cmake_parse_arguments(ARG "MESSAGE_BOXES" "BATCH_SIZE" "LIBS" ${ARGN})
    if(NOT DEFINED ARG_BATCH_SIZE)
        set(ARG_BATCH_SIZE ${KV_TEST_UNITY_BATCH_SIZE})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/common/KvTestMain.cpp)
    # The test main runs a widgets application.
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kv_test_support Qt5::Widgets GTest::gtest)
    target_compile_definitions(${target} PRIVATE
        KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(ARG_MESSAGE_BOXES)
        kv_test_message_boxes(${target})
    endif()
    kv_target_defaults(${target} PCH kv_test_pch)
    kv_cheap_program_code(${target} -O0)
    kv_unity_build(${target} BATCH_SIZE ${ARG_BATCH_SIZE})
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    # Once the folder has declared what its tests run, each test of the program takes the properties that follow (a
    # deferred call reads its arguments when it runs: the target's name goes in now).
    cmake_language(EVAL CODE "cmake_language(DEFER CALL kv_apply_test_runs [[${target}]])")
endfunction()

# kv_test_message_boxes(target): the main of a test program that links the shell (tests/common/KvTestMain.cpp)
# installs the shell's message boxes as the prompts of code without windows, so that its tests answer them as they
# answer every box.
function(kv_test_message_boxes target)
    target_compile_definitions(${target} PRIVATE KV_TEST_MESSAGE_BOXES)
endfunction()

# kv_test_run_properties(out [RUNS count kind...] [AT_ONCE n]): the CTest properties of a test that starts the given
# numbers of runs of the given kinds (KV_RUN_KINDS), n of them side by side (default 1), in ${out}_TIMEOUT,
# ${out}_PROCESSORS, ${out}_LABELS and ${out}_ENVIRONMENT. The timeout is KV_TEST_TIMEOUT plus each run's allowance,
# divided by n: runs side by side take the n processors the test reserves (PROCESSORS n), so that CTest starts no
# more work than the machine has processors for. The environment tells the test what its entry declares:
# KV_TEST_PROGRAM_RUNS, the runs by kind ("3 quick 20 traced", or 0), which the test main holds the test to, and
# KV_TEST_PROCESSORS, how many runs the test may start side by side (orvia::test::runsAtOnce). Tests that start
# programs have the label program_runs, those that run them side by side also side_by_side.
function(kv_test_run_properties out)
    cmake_parse_arguments(ARG "" "AT_ONCE" "RUNS" ${ARGN})
    if(NOT ARG_AT_ONCE)
        set(ARG_AT_ONCE 1)
    endif()
    foreach(kind ${KV_RUN_KINDS})
        set(count_${kind} 0)
    endforeach()
    while(ARG_RUNS)
        list(POP_FRONT ARG_RUNS count kind)
        if(NOT count MATCHES "^[0-9]+$" OR NOT kind IN_LIST KV_RUN_KINDS)
            message(FATAL_ERROR "RUNS takes a count and a kind (${KV_RUN_KINDS}) for each kind of run: ${count} ${kind}")
        endif()
        math(EXPR count_${kind} "${count_${kind}} + ${count}")
    endwhile()
    set(declared)
    set(seconds 0)
    foreach(kind ${KV_RUN_KINDS})
        if(count_${kind} GREATER 0)
            list(APPEND declared "${count_${kind}} ${kind}")
            math(EXPR seconds "${seconds} + ${count_${kind}} * ${KV_RUN_ALLOWANCE_${kind}}")
        endif()
    endforeach()
    set(labels)
    if(declared)
        list(JOIN declared " " declared)
        list(APPEND labels program_runs)
    else()
        set(declared 0)
    endif()
    if(ARG_AT_ONCE GREATER 1)
        list(APPEND labels side_by_side)
    endif()
    math(EXPR timeout
        "${KV_TEST_TIMEOUT} + ${KV_RUN_ALLOWANCE_FACTOR} * ((${seconds} + ${ARG_AT_ONCE} - 1) / ${ARG_AT_ONCE})")
    set(${out}_TIMEOUT ${timeout} PARENT_SCOPE)
    set(${out}_PROCESSORS ${ARG_AT_ONCE} PARENT_SCOPE)
    set(${out}_LABELS "${labels}" PARENT_SCOPE)
    set(${out}_ENVIRONMENT
        "QT_QPA_PLATFORM=offscreen;KV_TEST_PROGRAM_RUNS=${declared};KV_TEST_PROCESSORS=${ARG_AT_ONCE}" PARENT_SCOPE)
endfunction()

# kv_declared_runs_script(out prefix properties): CMake code for CTest that sets the variables <prefix>_TIMEOUT,
# <prefix>_PROCESSORS, <prefix>_LABELS and <prefix>_ENVIRONMENT to the properties (kv_test_run_properties).
function(kv_declared_runs_script out prefix properties)
    set(script)
    foreach(property TIMEOUT PROCESSORS LABELS ENVIRONMENT)
        string(APPEND script "set(${prefix}_${property} [==[${${properties}_${property}}]==])\n")
    endforeach()
    set(${out} "${script}" PARENT_SCOPE)
endfunction()

# kv_test_runs(target RUNS count kind... [AT_ONCE n] TESTS name...): declares what the named tests of a test program
# run (see tests/CMakeLists.txt); their timeout, the processors they take and what the test main holds them to
# follow from it (kv_test_run_properties). A name ending in * names every test whose name begins with what comes
# before it; a later declaration replaces an earlier one for the tests both name. Called in the folder of the test
# program. CTest reads it after the tests the program lists, once the program is built; a name that names no test
# becomes a failing test that says so, so that a renamed test cannot silently lose what it declares.
function(kv_test_runs target)
    cmake_parse_arguments(ARG "" "AT_ONCE" "RUNS;TESTS" ${ARGN})
    if(NOT ARG_RUNS OR NOT ARG_TESTS)
        message(FATAL_ERROR "kv_test_runs(${target}) needs RUNS and TESTS")
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    if(NOT folder STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        message(FATAL_ERROR "kv_test_runs(${target}) belongs in the CMakeLists.txt of ${folder}")
    endif()
    kv_test_run_properties(declared RUNS ${ARG_RUNS} AT_ONCE ${ARG_AT_ONCE})
    kv_declared_runs_script(assignments "kv_runs_${target}_\${kv_key}" declared)
    set(names)
    foreach(name IN LISTS ARG_TESTS)
        string(APPEND names " [==[${name}]==]")
    endforeach()
    string(MD5 hash "${ARGN}")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_runs_${hash}.cmake)
    file(GENERATE OUTPUT ${file} CONTENT "if(EXISTS \"$<TARGET_FILE:${target}>\")
foreach(kv_wanted IN ITEMS${names})
    string(REGEX REPLACE \"[*]$\" \"\" kv_prefix \"\${kv_wanted}\")
    set(kv_matched FALSE)
    foreach(kv_test IN LISTS ${target}_TESTS)
        string(FIND \"\${kv_test}\" \"\${kv_prefix}\" kv_at)
        if(kv_test STREQUAL kv_wanted OR (NOT kv_prefix STREQUAL kv_wanted AND kv_at EQUAL 0))
            string(MD5 kv_key \"\${kv_test}\")
${assignments}            set(kv_matched TRUE)
        endif()
    endforeach()
    if(NOT kv_matched)
        add_test(\"${target} declares the runs of no test named \${kv_wanted}\" \"${CMAKE_COMMAND}\" -E false)
    endif()
endforeach()
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# kv_apply_test_runs(target): gives each test of the program the properties its declaration (kv_test_runs) gave,
# or those of a test that starts no program, with the timeout kv_test_timeout gave it if any; called once the folder
# has declared everything.
function(kv_apply_test_runs target)
    kv_test_run_properties(undeclared)
    kv_declared_runs_script(defaults kv_runs_${target}_\${kv_key} undeclared)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_runs.cmake)
    file(GENERATE OUTPUT ${file} CONTENT "if(EXISTS \"$<TARGET_FILE:${target}>\")
foreach(kv_test IN LISTS ${target}_TESTS)
    string(MD5 kv_key \"\${kv_test}\")
    if(NOT DEFINED kv_runs_${target}_\${kv_key}_TIMEOUT)
${defaults}        if(DEFINED kv_own_timeout_${target}_\${kv_key})
            set(kv_runs_${target}_\${kv_key}_TIMEOUT \${kv_own_timeout_${target}_\${kv_key}})
        endif()
    endif()
    set_tests_properties(\"\${kv_test}\" PROPERTIES TIMEOUT \"\${kv_runs_${target}_\${kv_key}_TIMEOUT}\"
        PROCESSORS \"\${kv_runs_${target}_\${kv_key}_PROCESSORS}\" LABELS \"\${kv_runs_${target}_\${kv_key}_LABELS}\"
        ENVIRONMENT \"\${kv_runs_${target}_\${kv_key}_ENVIRONMENT}\")
endforeach()
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# kv_add_display_test(name PROGRAM target [FILTER pattern] [RUNS count kind...] [AT_ONCE n]): runs the tests of a
# test program that the GoogleTest filter selects (all without one) on a private Xvfb display
# (scripts/run-on-xvfb.sh), skipped without Xvfb. RUNS declares what they run together, as for kv_test_runs; the
# display server is one quick run more. The script's own limit on the program ends it half a minute before CTest
# would, which leaves the time to stop the server.
function(kv_add_display_test name)
    cmake_parse_arguments(ARG "" "PROGRAM;FILTER;AT_ONCE" "RUNS" ${ARGN})
    set(filter)
    if(ARG_FILTER)
        set(filter --gtest_filter=${ARG_FILTER})
    endif()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-on-xvfb.sh $<TARGET_FILE:${ARG_PROGRAM}> ${filter})
    kv_test_run_properties(declared RUNS 1 quick ${ARG_RUNS} AT_ONCE ${ARG_AT_ONCE})
    math(EXPR limit "${declared_TIMEOUT} - 30")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${declared_TIMEOUT}
        PROCESSORS ${declared_PROCESSORS} LABELS "${declared_LABELS}"
        ENVIRONMENT "${declared_ENVIRONMENT};KV_XVFB_TIME_LIMIT=${limit}")
endfunction()

# kv_test_timeout(target seconds test...): a timeout of their own, in place of KV_TEST_TIMEOUT, for tests of a test
# program that start no program but work long in their own process: at least ten times what each takes alone in the
# default build, long enough for a machine whose every core is busy several times over. The sanitisers make it five
# times as long. A test that starts programs takes its timeout from what it runs (kv_test_runs) instead. Called in the
# folder of the test program.
function(kv_test_timeout target seconds)
    if(KV_SANITIZERS)
        math(EXPR seconds "${seconds} * 5")
    endif()
    set(lines)
    foreach(test IN LISTS ARGN)
        string(APPEND lines "    string(MD5 kv_key [==[${test}]==])\n    set(kv_own_timeout_${target}_\${kv_key} ${seconds})\n")
    endforeach()
    string(MD5 name "${seconds};${ARGN}")
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_timeouts_${name}.cmake)
    file(GENERATE OUTPUT ${file} CONTENT "if(EXISTS \"$<TARGET_FILE:${target}>\")\n${lines}endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# kv_add_present_subdirectories(folder...): adds each listed folder that has a CMakeLists.txt, in the order given,
# so that a subsystem's folder takes part as soon as it exists.
function(kv_add_present_subdirectories)
    foreach(folder ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

# kv_library_targets(out folder): every library target defined in the folder and the folders below it.
function(kv_library_targets out folder)
    kv_folder_targets(targets ${folder})
    set(found)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(STATIC|SHARED|OBJECT|INTERFACE)_LIBRARY$" AND NOT target MATCHES "^kv_(pch|test_pch|header_check)$")
            list(APPEND found ${target})
        endif()
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# kv_add_header_check(folder...): the target check-headers compiles every header below the listed folders
# alone, first in a source file of its own and without the precompiled header, so that a header that relies on
# what another file included before it fails the check. Each header gets a source named after it
# (header_check/<path of the header>.cpp), which is what a failure names. Folders named "data" (test fixtures)
# and "templates" (code-generation templates) hold no headers of the build and are left out. The headers are
# found anew whenever the tree changes, so new ones are checked without listing them.
function(kv_add_header_check)
    set(sources)
    foreach(folder ${ARGN})
        file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${folder}/*.h)
        foreach(header ${headers})
            if(header MATCHES "(^|/)(data|templates)/")
                continue()
            endif()
            set(source ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
            file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n" @ONLY)
            list(APPEND sources ${source})
        endforeach()
    endforeach()
    # A cold check costs about 18 CPU-minutes (each header pulls in Qt on its own), so it is not part of the
    # default build: "cmake --build <dir> --target check-headers", or "make check-headers".
    add_library(kv_header_check OBJECT EXCLUDE_FROM_ALL ${sources})
    add_custom_target(check-headers)
    add_dependencies(check-headers kv_header_check)
    set_target_properties(kv_header_check PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # Only the compiler's reading of the header matters: no optimisation and no debug information keep it cheap.
    target_compile_options(kv_header_check PRIVATE -Wall -Wextra -Wno-unused-parameter -O0 -g0)
    # The test support headers name the folders that the test executables are given.
    target_compile_definitions(kv_header_check PRIVATE
        KV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests" KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    kv_library_targets(libraries ${PROJECT_SOURCE_DIR})
    target_link_libraries(kv_header_check PRIVATE ${libraries})
    # A library's own headers may include what only the library sees, such as its generated parser.
    foreach(library ${libraries})
        get_target_property(type ${library} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            target_include_directories(kv_header_check PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
        endif()
    endforeach()
endfunction()

# libFuzzer targets over the readers of outside files. They need clang and a build tree of their own
# (scripts/fuzz.sh, or "make fuzz"): every library there is instrumented for the fuzzer and built with the address
# and undefined-behaviour sanitisers, so that a fault anywhere below a reader shows.
option(KV_FUZZERS "Build the libFuzzer targets (clang only) and instrument every library for them" OFF)
if(KV_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "KV_FUZZERS needs clang")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# kv_add_fuzzer(target SOURCES ... [LIBS ...] [DEFINITIONS ...]): one libFuzzer program in <build>/fuzz, built only
# with KV_FUZZERS. Each runs in the offscreen widgets application of tests/common/KvFuzzSupport.h.
function(kv_add_fuzzer target)
    if(NOT KV_FUZZERS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt5::Widgets)
    target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
