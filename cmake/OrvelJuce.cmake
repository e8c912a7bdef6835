# JUCE is compiled once per final binary: into the module's shared code (Orvel), and into
# orvel_juce_runtime for the tests, tools and benchmarks. The subsystem libraries see only
# JUCE's headers, with the same definitions, through orvel_juce_headers.

set(ORVEL_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_formats juce_audio_processors)

set(ORVEL_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Windows are blended with what is behind them only through XRender: without it JUCE never
    # finds the compositing manager. libXrender is loaded at run time; only the headers are needed.
    JUCE_USE_XRENDER=1)

find_package(X11 REQUIRED)
if(NOT X11_Xrender_INCLUDE_PATH OR NOT X11_Xcomposite_INCLUDE_PATH)
    message(FATAL_ERROR "JUCE needs the XRender and XComposite headers: install libxrender-dev and "
                        "libxcomposite-dev (scripts/install-deps.sh).")
endif()

get_target_property(ORVEL_JUCE_MODULE_PATH juce::juce_core INTERFACE_JUCE_MODULE_PATH)

add_library(orvel_juce_headers INTERFACE)
target_include_directories(orvel_juce_headers SYSTEM INTERFACE "${ORVEL_JUCE_MODULE_PATH}")
target_compile_definitions(orvel_juce_headers INTERFACE
    ${ORVEL_JUCE_DEFINITIONS}
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    LINUX=1
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)
foreach(module IN LISTS ORVEL_JUCE_MODULES)
    target_compile_definitions(orvel_juce_headers INTERFACE JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_features(orvel_juce_headers INTERFACE cxx_std_20)

# Links the JUCE modules' sources into a target, with the project's configuration.
function(orvel_link_juce_modules target)
    foreach(module IN LISTS ORVEL_JUCE_MODULES)
        target_link_libraries(${target} PRIVATE juce::${module})
    endforeach()
    target_link_libraries(${target}
        PRIVATE juce::juce_recommended_config_flags
        PUBLIC orvel_juce_headers juce::pkgconfig_JUCE_IMG_LINUX_DEPS juce::pkgconfig_JUCE_CURL_LINUX_DEPS)
endfunction()

# JUCE as a static library for everything that is not the module itself. It can host
# VST3 modules, so the tests and the command-line host load the built module as a DAW does.
add_library(orvel_juce_runtime STATIC)
orvel_link_juce_modules(orvel_juce_runtime)
target_compile_definitions(orvel_juce_runtime PUBLIC JUCE_PLUGINHOST_VST3=1 JUCE_STANDALONE_APPLICATION=1)
target_link_libraries(orvel_juce_runtime PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
# JUCE's own sources are not held to the project's warning flags.
set_target_properties(orvel_juce_runtime PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
