# Debian's JUCE uses the system zlib, FLAC, PNG and JPEG libraries instead of
# its bundled copies, so they are linked here.
#
# JUCE's module targets compile every module into each executable that links
# them. Here every module is compiled exactly once, into one of three static
# layers: the audio layer (no display needed), the device layer (audio
# output and the message loop, still no display) and the GUI layer on them.

find_package(PkgConfig REQUIRED)
pkg_check_modules(VELMORA_FLAC REQUIRED IMPORTED_TARGET flac)
pkg_check_modules(VELMORA_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(VELMORA_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(VELMORA_PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(VELMORA_JPEG REQUIRED IMPORTED_TARGET libjpeg)

set(VELMORA_JUCE_AUDIO_MODULES juce_core juce_audio_basics juce_audio_formats juce_dsp)
set(VELMORA_JUCE_DEVICE_MODULES juce_events juce_audio_devices)
set(VELMORA_JUCE_GUI_MODULES
    juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_processors juce_audio_utils juce_opengl)

function(velmora_add_juce_layer target)
    cmake_parse_arguments(LAYER "" "" "MODULES" ${ARGN})
    add_library(${target} STATIC)
    foreach(module IN LISTS LAYER_MODULES)
        file(GLOB module_sources "${JUCE_MODULES_DIR}/${module}/${module}*.cpp")
        target_sources(${target} PRIVATE ${module_sources})
        target_compile_definitions(${target} PUBLIC JUCE_MODULE_AVAILABLE_${module}=1)
    endforeach()
    target_compile_features(${target} PUBLIC cxx_std_17)
    # JUCE's own code is not held to the project's warning set.
    target_include_directories(${target} SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    # ThreadSanitizer must see JUCE's locks and atomics, or it reports races
    # that are not there.
    if(VELMORA_SANITIZE STREQUAL "thread")
        target_compile_options(${target} PRIVATE ${VELMORA_SANITIZER_FLAGS})
    endif()
endfunction()

velmora_add_juce_layer(velmora_juce_audio MODULES ${VELMORA_JUCE_AUDIO_MODULES})
target_compile_definitions(velmora_juce_audio PUBLIC
    LINUX=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_JACK=1
    JUCE_ALSA=1
    # The plugin's tests load it through JUCE's own hosts.
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
target_link_libraries(velmora_juce_audio PUBLIC PkgConfig::VELMORA_FLAC z dl pthread rt)

velmora_add_juce_layer(velmora_juce_devices MODULES ${VELMORA_JUCE_DEVICE_MODULES})
# The name JACK patchbays show for the program's ports.
target_compile_definitions(velmora_juce_devices PRIVATE JUCE_JACK_CLIENT_NAME="Velmora")
target_link_libraries(velmora_juce_devices PUBLIC velmora_juce_audio PkgConfig::VELMORA_ALSA)

velmora_add_juce_layer(velmora_juce_gui MODULES ${VELMORA_JUCE_GUI_MODULES})
# The VST3 and LV2 SDKs that come with JUCE, for its plugin hosts and wrappers.
target_include_directories(velmora_juce_gui SYSTEM PUBLIC
    $<TARGET_PROPERTY:juce_vst3_headers,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:juce_lilv_headers,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(velmora_juce_gui PUBLIC velmora_juce_devices
    PkgConfig::VELMORA_FREETYPE PkgConfig::VELMORA_PNG PkgConfig::VELMORA_JPEG GL)
