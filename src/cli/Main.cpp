#include "engine/Version.h"

#include <iostream>
#include <string_view>

namespace
{
constexpr const char* usage =
    "Usage:\n"
    "  velmora-cli --help      show this text\n"
    "  velmora-cli --version   show the version\n";
}

int main (int argc, char** argv)
{
    const std::string_view command = argc > 1 ? argv[1] : "";

    if (command == "--help" && argc == 2)
    {
        std::cout << usage;
        return 0;
    }
    if (command == "--version" && argc == 2)
    {
        std::cout << "velmora-cli " << applicationVersion << "\n";
        return 0;
    }
    std::cerr << usage;
    return 2;
}
