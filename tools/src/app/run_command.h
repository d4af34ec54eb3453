// Running one command on its arguments: the exit status it returns, or the
// failure it throws reported on standard error (and as JSON under --json).
#pragma once

#include <string>
#include <vector>

#include "app/arguments.h"

namespace tool {

// `items` are the arguments after the command's name; --help is answered before.
int runCommand(const CommandSpec& command, const std::vector<std::string>& items);

}  // namespace tool
