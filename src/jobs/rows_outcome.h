// How a run of rows ended: the table's and the matrix's alike.
#pragma once

namespace viapath {

enum class RowsOutcome { kComplete, kStopped, kFailed };

}  // namespace viapath
