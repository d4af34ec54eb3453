// Free space on the disk that is to hold a large output (the table, an
// all-sources matrix), checked before anything is computed.
#pragma once

#include <string>

namespace tool {

// "1.2 GB": decimal units, for messages.
std::string bytesText(double bytes);
// Bytes free for an unprivileged writer in `directory`. Throws Failure.
double freeBytes(const std::string& directory);
// Fails (kNoSpace) when `what` ("the table") of `bytes` would not fit in
// `directory`, where OUT is to be written; `replaces`: a file at OUT, which stays until the new one
// is complete and so frees nothing.
void checkDiskSpace(const std::string& what, const std::string& directory, const std::string& out,
                    double bytes, bool replaces);

}  // namespace tool
