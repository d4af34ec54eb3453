// The Engine behind the exported functions, for code of the library itself
// (platform views, the command-line tool's in-process helpers).
#pragma once

namespace viapath {
class Engine;
Engine& processEngine();
}  // namespace viapath
