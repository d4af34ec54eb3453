// Writing the all-sources table of an Engine.
#pragma once

namespace viapath {
class Engine;
// Not built yet: reports failure for every call.
bool saveStpFile(Engine& engine, const char* path, int mode) noexcept;
}  // namespace viapath
