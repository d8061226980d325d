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
    <QtWidgets/QWidget>
    <memory>
    <vector>
    <functional>)

# One precompiled header for the whole project, built once and reused by every target.
function(kv_add_precompiled_headers)
    if(KV_NO_PCH)
        return()
    endif()
    add_library(kv_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/KvPch.cpp)
    target_link_libraries(kv_pch PRIVATE Qt5::Widgets)
    target_compile_options(kv_pch PRIVATE -Wall -Wextra -Wno-unused-parameter)
    target_precompile_headers(kv_pch PRIVATE ${KV_PCH_HEADERS})
endfunction()

# kv_target_defaults(target): the project's warnings and precompiled headers for one target.
function(kv_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
    if(TARGET kv_pch)
        target_precompile_headers(${target} REUSE_FROM kv_pch)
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

# kv_add_present_subdirectories(folder...): adds each listed folder that has a CMakeLists.txt, in the order given,
# so that a subsystem's folder takes part as soon as it exists.
function(kv_add_present_subdirectories)
    foreach(folder ${ARGN})
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()
