// The serve command's entry of the table: its own file, since the server's
// module (tools/src/serve/serve_module.cpp) reads serve's arguments without the
// other commands.
#pragma once

#include "app/arguments.h"

namespace tool {

const CommandSpec& serveCommand();

}  // namespace tool
