# Checks, in a build tree's compile_commands.json, that every compile that includes a precompiled header defines
# every macro the header was built with, and in the same way: GCC refuses the header to a compile that lacks one
# ("not used because `QT_WIDGETS_LIB' not defined") and compiles the source without it, slower and with a warning.
# Run as cmake -DCOMPILE_COMMANDS=<file> -P KvPrecompiledHeaderCheck.cmake
cmake_minimum_required(VERSION 3.16)

include(${CMAKE_CURRENT_LIST_DIR}/KvCompileCommands.cmake)
kv_read_compile_commands(${COMPILE_COMMANDS})

# Each compile's precompiled header (empty for none) and definitions; the definitions each header was built with,
# from the compile of the header's own source beside it.
foreach(index IN LISTS kv_compile_indices)
    string(REGEX MATCH " ([^ ]+/cmake_pch\\.hxx)( |$)" header "${kv_compile_command_${index}}")
    set(header_${index} "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "(^| )-D[^ ]+" definitions "${kv_compile_command_${index}}")
    string(REPLACE " " "" definitions_${index} "${definitions}")
    if(header_${index} AND kv_compile_file_${index} STREQUAL "${header_${index}}.cxx")
        set(built_with_${header_${index}} "${definitions_${index}}")
    endif()
endforeach()

set(failures)
set(users 0)
foreach(index IN LISTS kv_compile_indices)
    set(header "${header_${index}}")
    set(file "${kv_compile_file_${index}}")
    if(NOT header OR file STREQUAL "${header}.cxx")
        continue()
    endif()
    if(NOT DEFINED built_with_${header})
        list(APPEND failures "${file}: no compile builds its precompiled header ${header}")
        continue()
    endif()
    math(EXPR users "${users} + 1")
    foreach(definition IN LISTS built_with_${header})
        if(NOT definition IN_LIST definitions_${index})
            list(APPEND failures "${file}: lacks ${definition}, with which its precompiled header ${header} was built")
        endif()
    endforeach()
endforeach()

if(users EQUAL 0)
    list(APPEND failures "no compile in ${COMPILE_COMMANDS} uses a precompiled header")
endif()
if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "${users} compiles that use a precompiled header define what it was built with")
