# cmake -DSOURCE_DIR=<repo> -P CheckIncludes.cmake
#
# The layers include downwards only: a file may include a folder of its own rank or below.
#   platform < foundation < services < story < narrative < pages (phone, school, media,
#   devtools) < app < tools
# Game code (everything above platform/ but the helper programs of tools/) reaches SDL,
# OpenGL, Lua, curl, JSON, FFmpeg and OpenCV through platform/ only. Each offending include is printed as file:line, and the check
# fails if there is any.

set(ranks
    platform 0 foundation 1 services 2 story 3 narrative 4
    phone 5 school 5 media 5 devtools 5 app 6 tools 7)
set(library_pattern "^#include[ \t]*<(SDL|GL/|GLES|lua|lauxlib|lualib|curl/|nlohmann/|libav|libsw|opencv|httplib|gps)")

function(rank_of folder out)
    list(FIND ranks ${folder} at)
    if(at EQUAL -1)
        set(${out} -1 PARENT_SCOPE)
    else()
        math(EXPR at "${at} + 1")
        list(GET ranks ${at} r)
        set(${out} ${r} PARENT_SCOPE)
    endif()
endfunction()

set(faults 0)
set(folders platform foundation services story narrative phone school media devtools app tools)
foreach(folder IN LISTS folders)
    rank_of(${folder} own)
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h
         ${SOURCE_DIR}/${folder}/*.cpp)
    foreach(file IN LISTS files)
        file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^#include")
        foreach(line IN LISTS includes)
            set(fault "")
            if(line MATCHES "^#include[ \t]*\"([a-z_]+)/")
                rank_of(${CMAKE_MATCH_1} target)
                if(target GREATER own)
                    set(fault "${folder}/ must not include ${CMAKE_MATCH_1}/")
                endif()
            elseif(NOT folder MATCHES "^(platform|tools)$" AND line MATCHES "${library_pattern}")
                set(fault "game code reaches a library past platform/")
            endif()
            if(fault)
                # The line number: newlines before the include's first occurrence.
                file(READ ${SOURCE_DIR}/${file} text)
                string(FIND "${text}" "${line}" at)
                string(SUBSTRING "${text}" 0 ${at} before)
                string(REGEX MATCHALL "\n" breaks "${before}")
                list(LENGTH breaks number)
                math(EXPR number "${number} + 1")
                message("${file}:${number}: ${fault}: ${line}")
                math(EXPR faults "${faults} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} include(s) break the layering")
endif()
