#include "network/graph.h"

#include "network/growth.h"

namespace viapath {

namespace {
// A link that a search can ever take. Negative and NaN lengths are never
// used; infinite ones could never improve a distance, and a self-loop always
// leads to a settled node, so leaving them out changes no result.
bool usable(const LinkRecord& l) {
    return l.from != l.to && l.length >= 0.0f && l.length <= 3.4028235e38f;
}
}  // namespace

void Graph::reserveRoom(std::size_t nodes, std::size_t links) {
    viapath::reserveRoom(firstLink_, nodes);
    viapath::reserveRoom(distance_, nodes);
    viapath::reserveRoom(predecessor_, nodes);
    viapath::reserveRoom(links_, links);
}

void Graph::addNode() noexcept {
    firstLink_.push_back(kNoLink);
    distance_.push_back(0.0f);
    predecessor_.push_back(kNoNode);
}

void Graph::addLink(std::int32_t linkId, NodeIndex from, NodeIndex to, float length) noexcept {
    const auto index = static_cast<LinkIndex>(links_.size());
    links_.push_back(LinkRecord{linkId, from, to, length, firstLink_[from]});
    firstLink_[from] = index;
}

SearchGraph Graph::searchForm() {
    const std::size_t n = firstLink_.size();
    if (!formBuilt_ || formLinks_ != links_.size() || firstOut_.size() != n + 1) {
        // Drop the stale form first: it is derived data, and holding old and
        // new at once would double the peak memory of a large network.
        formBuilt_ = false;
        std::vector<std::uint32_t>().swap(firstOut_);
        std::vector<Arc>().swap(arcs_);
        std::vector<std::uint32_t> firstOut(n + 1, 0);
        for (const LinkRecord& l : links_)
            if (usable(l)) ++firstOut[l.from + 1];
        for (std::size_t v = 0; v < n; ++v) firstOut[v + 1] += firstOut[v];
        std::vector<Arc> arcs(firstOut[n]);
        std::vector<std::uint32_t> cursor(firstOut.begin(), firstOut.end() - 1);
        // Newest first within each node, as the lists hold them.
        for (std::size_t i = links_.size(); i-- > 0;) {
            const LinkRecord& l = links_[i];
            if (usable(l)) arcs[cursor[l.from]++] = Arc{l.to, l.length};
        }
        firstOut_.swap(firstOut);
        arcs_.swap(arcs);
        formLinks_ = links_.size();
        formBuilt_ = true;
    }
    return SearchGraph{firstOut_.data(), arcs_.data(), n};
}

}  // namespace viapath
