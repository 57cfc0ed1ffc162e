# Options for the project's own code (not JUCE's): it builds warning-free
# under this set, and with VELMORA_SANITIZE it runs under AddressSanitizer
# and UndefinedBehaviorSanitizer.
add_library(velmora_code_options INTERFACE)
target_compile_options(velmora_code_options INTERFACE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wpedantic)

option(VELMORA_SANITIZE "Build the project's own code with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(VELMORA_SANITIZE)
    target_compile_options(velmora_code_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(velmora_code_options INTERFACE -fsanitize=address,undefined)
endif()
