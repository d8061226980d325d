# What each target links, written by the build as it is generated, for the layer check of tests/layers to read.

# kv_folder_targets(out folder): every target defined in the folder and the folders below it.
function(kv_folder_targets out folder)
    get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder ${subfolders})
        kv_folder_targets(below ${subfolder})
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# kv_write_link_lists(file): writes, as the build is generated, what every target of the tree and every imported
# target its top folder knows (Qt's modules) link, as JSON:
#   {"targets": [{"name": "kv_shell", "type": "STATIC_LIBRARY", "file": "<its archive>", "links": ["kv_base", ...]},
#                ...]}
# A target's links are the libraries its link lists name, for itself and for its users (LINK_LIBRARIES, then
# INTERFACE_LINK_LIBRARIES), with the build type's generator expressions evaluated: targets, files and flags as the
# lists give them. A library has its file. Called at the end of the top folder, once every folder has made its
# targets; custom targets link nothing and are left out. An imported target that only a folder below the top knows
# is written as a link alone, without links of its own.
function(kv_write_link_lists file)
    kv_folder_targets(targets ${PROJECT_SOURCE_DIR})
    get_property(imported DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY IMPORTED_TARGETS)
    set(entries)
    foreach(target IN LISTS targets imported)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "UTILITY")
            continue()
        endif()
        set(entry "{\"name\": \"${target}\", \"type\": \"${type}\"")
        if(type MATCHES "^(STATIC|SHARED)_LIBRARY$")
            string(APPEND entry ", \"file\": \"$<TARGET_FILE:${target}>\"")
        endif()
        # The two lists are joined into one; a plain semicolon would split this entry instead.
        set(links "$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},LINK_LIBRARIES>>$<SEMICOLON>")
        string(APPEND links "$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},INTERFACE_LINK_LIBRARIES>>")
        string(APPEND entry ", \"links\": [\"$<JOIN:${links},\", \">\"]}")
        list(APPEND entries "${entry}")
    endforeach()
    list(JOIN entries ",\n" body)
    file(GENERATE OUTPUT ${file} CONTENT "{\"targets\": [\n${body}\n]}\n")
endfunction()
