/*
 * Writes the notice to standard error and ignores a failed write.
 */
#include "platform/notice.h"

#include <cstdio>

namespace viapath {
void showNoSuchFileNotice() noexcept { std::fputs("No such file!\n", stderr); }
}  // namespace viapath
