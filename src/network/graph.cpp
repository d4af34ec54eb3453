#include "network/graph.h"

#include <utility>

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
    viapath::reserveRoom(distance_, nodes);
    viapath::reserveRoom(predecessor_, nodes);
    if (mirror_) return;
    viapath::reserveRoom(firstLink_, nodes);
    viapath::reserveRoom(links_, links);
}

void Graph::addNode() noexcept {
    distance_.push_back(0.0f);
    predecessor_.push_back(kNoNode);
    if (!mirror_) firstLink_.push_back(kNoLink);
}

void Graph::detach(std::size_t nodes, std::size_t links) {
    if (!mirror_) return;
    std::vector<LinkIndex> firstLink;
    std::vector<LinkRecord> records;
    viapath::reserveRoom(firstLink, mirror_->firstLink_.size() + nodes);
    viapath::reserveRoom(records, mirror_->links_.size() + links);
    firstLink.assign(mirror_->firstLink_.begin(), mirror_->firstLink_.end());
    records.assign(mirror_->links_.begin(), mirror_->links_.end());
    firstLink_.swap(firstLink);
    links_.swap(records);
    mirror_ = nullptr;
}

void Graph::addLink(std::int32_t linkId, NodeIndex from, NodeIndex to, float length) noexcept {
    if (mirror_) return;
    const auto index = static_cast<LinkIndex>(links_.size());
    links_.push_back(LinkRecord{linkId, from, to, length, firstLink_[from]});
    firstLink_[from] = index;
}

SearchGraph Graph::searchForm() {
    if (mirror_) return mirror_->searchForm();
    const std::size_t n = firstLink_.size();
    if (!formBuilt_ || formLinks_ != links_.size() || firstOut_.size() != n + 1) {
        // Drop the stale form first: it is derived data, and holding old and
        // new at once would double the peak memory of a large network.
        formBuilt_ = false;
        std::vector<std::uint32_t>().swap(firstOut_);
        arcs_.reset();
        std::vector<std::uint32_t> firstOut(n + 1, 0);
        for (const LinkRecord& l : links_)
            if (usable(l)) ++firstOut[l.from + 1];
        for (std::size_t v = 0; v < n; ++v) firstOut[v + 1] += firstOut[v];
        std::unique_ptr<Arc[]> arcs(new Arc[firstOut[n]]);
        std::vector<std::uint32_t> cursor(firstOut.begin(), firstOut.end() - 1);
        // Newest first within each node, as the lists hold them.
        for (std::size_t i = links_.size(); i-- > 0;) {
            const LinkRecord& l = links_[i];
            if (usable(l)) arcs[cursor[l.from]++] = Arc{l.to, l.length};
        }
        firstOut_.swap(firstOut);
        arcs_ = std::move(arcs);
        formLinks_ = links_.size();
        formBuilt_ = true;
    }
    return SearchGraph{firstOut_.data(), arcs_.get(), n};
}

}  // namespace viapath
