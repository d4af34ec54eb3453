#include "files/table_export.h"

namespace viapath {
bool saveStpFile(Engine&, const char*, int) noexcept { return false; }
}  // namespace viapath
