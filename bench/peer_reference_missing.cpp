// Stand-in when the build has no literal model of the search: the column is
// left out of the run.
#include "peers.h"

namespace bench {

bool referenceAvailable() { return false; }
std::unique_ptr<OneToAll> makeReference(const RoadNetwork&) { return nullptr; }
std::size_t referenceDifferences(const RoadNetwork&, viapath::Engine&, const std::vector<std::int32_t>&) {
    return 0;
}

}  // namespace bench
