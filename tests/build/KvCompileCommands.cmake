# kv_read_compile_commands(file): reads a build tree's compile_commands.json into kv_compile_indices (0, 1, ...: one
# per compile) and, for each index i, kv_compile_file_<i> (the compile's source) and kv_compile_command_<i> (its
# command line).
function(kv_read_compile_commands path)
    # One list element per line: brackets and semicolons would otherwise group or split CMake's list elements.
    file(READ ${path} text)
    string(REGEX REPLACE "[][;]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(count 0)
    set(indices)
    set(command)
    foreach(line IN LISTS lines)
        if(line MATCHES "^  \"command\": \"(.*)\",?$")
            set(command "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  \"file\": \"(.*)\"$")
            set(kv_compile_file_${count} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            set(kv_compile_command_${count} "${command}" PARENT_SCOPE)
            list(APPEND indices ${count})
            math(EXPR count "${count} + 1")
        endif()
    endforeach()
    set(kv_compile_indices ${indices} PARENT_SCOPE)
endfunction()
