# ghostline_library(NAME FOLDERS dir... DEPS lib...): a static library of every .cpp under the
# folders. Sources are globbed so that a new file in a subsystem needs no edit of a list.
function(ghostline_library name)
    cmake_parse_arguments(ARG "" "" "FOLDERS;DEPS" ${ARGN})
    set(srcs)
    foreach(folder IN LISTS ARG_FOLDERS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
        list(APPEND srcs ${found})
    endforeach()
    if(NOT srcs)
        message(FATAL_ERROR "${name}: no sources under ${ARG_FOLDERS}")
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ghostline_test(NAME FOLDER DEPS...): one GoogleTest binary of every .cpp under tests/FOLDER.
function(ghostline_test name folder)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
    if(NOT srcs)
        message(FATAL_ERROR "tests/${folder}: no test sources for ${name}")
    endif()
    foreach(dep IN LISTS ARGN)
        if(dep MATCHES "^ghostline_" AND NOT TARGET ${dep})
            message(FATAL_ERROR "tests/${folder}: ${name} needs ${dep}, which is not built")
        endif()
    endforeach()
    # Every test binary carries the leak checker's list of system libraries that keep their
    # allocations for the life of the process (fontconfig, the GL driver, X11, SDL), and keeps
    # its settings and saves in a folder of its own.
    add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/cmake/LeakSuppressions.cpp
                           ${CMAKE_SOURCE_DIR}/tests/support/PrivateHome.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        GHOSTLINE_TEST_DIR="${CMAKE_SOURCE_DIR}/tests/${folder}"
        GHOSTLINE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
