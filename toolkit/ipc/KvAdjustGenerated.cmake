# Adjusts the header that the Thrift compiler generates from KvConfiguratorBackend.thrift.
#
# 1. Every enumeration gets the fixed underlying type int32_t. An enumeration field holds whatever 32-bit number
#    was read or assigned, listed or not, and sends it on unchanged; without a fixed underlying type a number
#    outside the enumerators' range cannot be held in the enum in well-defined C++.
# 2. Debian's thrift/config.h, included by the Thrift headers, defines the macro PACKAGE, which is also an
#    enumerator of KvDiagramType. The macro is dropped right after the Thrift headers; config.h has an include
#    guard, so it does not come back in a later include.
#
# Usage: cmake -DKV_HEADER=<generated _types.h> -P KvAdjustGenerated.cmake

if(NOT KV_HEADER)
    message(FATAL_ERROR "KvAdjustGenerated.cmake: KV_HEADER is not set")
endif()

file(READ "${KV_HEADER}" kv_text)

function(kv_require pattern)
    string(FIND "${kv_text}" "${pattern}" kv_at)
    if(kv_at EQUAL -1)
        message(FATAL_ERROR "KvAdjustGenerated.cmake: '${pattern}' not found in ${KV_HEADER}; "
                            "the generator's output changed")
    endif()
endfunction()

set(kv_enum "\n  enum type {")
kv_require("${kv_enum}")
string(REPLACE "${kv_enum}" "\n  enum type : int32_t {" kv_text "${kv_text}")

set(kv_last_thrift_include "#include <thrift/transport/TTransport.h>\n")
kv_require("${kv_last_thrift_include}")
string(REPLACE "${kv_last_thrift_include}"
    "${kv_last_thrift_include}\n// PACKAGE is an enumerator of KvDiagramType, not the name of the Thrift package.\n#undef PACKAGE\n"
    kv_text "${kv_text}")

file(WRITE "${KV_HEADER}" "${kv_text}")
