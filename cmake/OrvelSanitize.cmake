# -DORVEL_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer:
# the project's code, both copies of JUCE, the module the tests load, the tools and the programs
# that run during the build. Any finding of undefined behaviour stops the program. Every program
# links tests/sanitizers/SanitizerDefaults.cpp, so it reads the suppressions next to it (findings
# inside system libraries and JUCE, each with its reason) without any variable set.
#
# The sanitizer stops at once where a check is built without recovery, before it reads the
# suppressions: the project's code is built so. JUCE's own sources are built with recovery, so
# that a finding listed there can be passed over; the runtime's halt_on_error stops the program
# at any other.
#
# Included before any target is made, so the flags reach every target; orvel_sanitize_programs()
# runs once all of them exist.

option(ORVEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(ORVEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=address,undefined)
endif()

# Links the suppression defaults into every executable of the folder and those below it.
function(orvel_sanitize_programs)
    if(NOT ORVEL_SANITIZE)
        return()
    endif()
    # The targets that compile JUCE's sources: its runtime library, the module's shared code and
    # the module's wrapper.
    foreach(target IN ITEMS orvel_juce_runtime Orvel Orvel_VST3)
        target_compile_options(${target} PRIVATE -fsanitize-recover=undefined)
    endforeach()
    add_library(orvel_sanitizer_defaults OBJECT "${PROJECT_SOURCE_DIR}/tests/sanitizers/SanitizerDefaults.cpp")
    target_compile_definitions(orvel_sanitizer_defaults PRIVATE
        ORVEL_SANITIZER_DIR="${PROJECT_SOURCE_DIR}/tests/sanitizers")
    set(folders "${PROJECT_SOURCE_DIR}")
    while(folders)
        list(POP_FRONT folders folder)
        get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(kind ${target} TYPE)
            if(kind STREQUAL "EXECUTABLE")
                target_link_libraries(${target} PRIVATE orvel_sanitizer_defaults)
            endif()
        endforeach()
        get_property(below DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
        list(APPEND folders ${below})
    endwhile()
endfunction()
