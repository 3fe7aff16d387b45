// The program's command-line arguments.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments after the program's name, as UTF-8 on every system (on Windows they are
// taken from the wide command line, not from the ANSI code page). On Windows the console
// also shows the UTF-8 text the program writes to standard output, until the program ends.
std::vector<std::string> program_arguments(int argc, char** argv);

}  // namespace platform
