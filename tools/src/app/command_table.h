// Every command of viapath with its usage, description and options.
#pragma once

#include <vector>

#include "app/arguments.h"

namespace tool {

const std::vector<CommandSpec>& commandTable();

}  // namespace tool
