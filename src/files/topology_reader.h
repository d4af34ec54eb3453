// Loading a topology file into an Engine.
#pragma once

namespace viapath {
class Engine;
// Not built yet: reports failure for every file.
bool readTopologyFile(Engine& engine, const char* path) noexcept;
}  // namespace viapath
