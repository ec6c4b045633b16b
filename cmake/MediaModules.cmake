# The video and vision engines, with the codec and computer-vision libraries they pull in
# (OpenCV, FFmpeg, and through them some hundred more shared libraries), are linked into every
# program but the game, which opens them as modules when it first plays a video or looks for a
# card: a program whose target has GHOSTLINE_MEDIA_MODULES set links the module loader instead.

# ghostline_media_engine(LIB ENGINE): LIB's engine is ENGINE, or the loader.
function(ghostline_media_engine lib engine)
    target_link_libraries(${lib} INTERFACE
        "$<IF:$<BOOL:$<TARGET_PROPERTY:GHOSTLINE_MEDIA_MODULES>>,ghostline_media_modules,${engine}>")
endfunction()

# ghostline_module_objects(TARGET): an engine's objects, fit for a module as well.
function(ghostline_module_objects target)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# ghostline_module(TARGET FILE ENTRY OBJECTS): lib<FILE>.so beside the game binary, of the engine's
# objects and its entry. It links none of our static libraries (their state, the log first,
# stays in the program) and, outside the sanitizer builds, is checked to need nothing of
# ours at load.
function(ghostline_module name file entry objects)
    add_library(${name} MODULE ${entry})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    # Linking the object library directly puts its objects in the module.
    target_link_libraries(${name} PRIVATE ${objects})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${file}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(NOT GHOSTLINE_SANITIZE AND NOT GHOSTLINE_FUZZ)
        target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()
