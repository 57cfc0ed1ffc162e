# Options for the project's own code (not JUCE's): it builds warning-free
# under this set. VELMORA_SANITIZE=address builds it under AddressSanitizer and
# UndefinedBehaviorSanitizer; VELMORA_SANITIZE=thread builds it, and JUCE with
# it, under ThreadSanitizer, which misreads synchronisation it cannot see.
add_library(velmora_code_options INTERFACE)
target_compile_options(velmora_code_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic)

set(VELMORA_SANITIZE "" CACHE STRING "Sanitizers to build with: address (with undefined behaviour) or thread; empty for none")
if(NOT VELMORA_SANITIZE)
    set(VELMORA_SANITIZER_FLAGS "")
elseif(VELMORA_SANITIZE STREQUAL "address")
    set(VELMORA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_compile_options(velmora_code_options INTERFACE ${VELMORA_SANITIZER_FLAGS})
    target_link_options(velmora_code_options INTERFACE -fsanitize=address,undefined)
elseif(VELMORA_SANITIZE STREQUAL "thread")
    set(VELMORA_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    target_compile_options(velmora_code_options INTERFACE ${VELMORA_SANITIZER_FLAGS})
    target_link_options(velmora_code_options INTERFACE -fsanitize=thread)
else()
    message(FATAL_ERROR "VELMORA_SANITIZE takes address or thread, not '${VELMORA_SANITIZE}'")
endif()
