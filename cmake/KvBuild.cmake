# Shared build settings: compiler cache, warnings and precompiled Qt headers.

find_program(KV_CCACHE ccache)
if(KV_CCACHE)
    # Precompiled headers are only cached when ccache is told to trust them.
    set(KV_LAUNCHER ${CMAKE_COMMAND} -E env
        CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${KV_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${KV_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${KV_LAUNCHER})
endif()

set(KV_PCH_HEADERS
    <QtCore/QtCore>
    <QtGui/QtGui>
    <QtWidgets/QtWidgets>
    <memory>
    <vector>
    <string>
    <stdexcept>)

# kv_target_defaults(target): the project's warnings and precompiled headers for one target.
function(kv_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(NOT KV_NO_PCH)
        target_precompile_headers(${target} PRIVATE ${KV_PCH_HEADERS})
    endif()
endfunction()

# kv_add_subsystem(target [LIBS ...]): a static library made of every source in the current folder.
function(kv_add_subsystem target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LIBS})
    kv_target_defaults(${target})
endfunction()

# kv_add_test(target [LIBS ...]): one GoogleTest executable made of every source in the current folder.
function(kv_add_test target)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(${target} ${sources} ${PROJECT_SOURCE_DIR}/tests/common/KvTestMain.cpp)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kv_test_support GTest::gtest)
    target_compile_definitions(${target} PRIVATE
        KV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        KV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    kv_target_defaults(${target})
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
endfunction()
