/*
 * Fills a distance table in two passes. The first climbs from each target and gathers the settled
 * nodes in per-thread lists, which a counting sort packs into one array grouped by node. The
 * second climbs from each source and scans the group of each node it settles, lowering that row's
 * minima. By then the packed array is only read, so threads share it without locks, each with its
 * own search and row buffer.
 */
#include "hierarchy/bucket_matrix.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <vector>

#include "hierarchy/parallel_for.h"
#include "hierarchy/upward_search.h"

namespace viapath {
namespace {

struct BucketEntry {
    std::uint32_t target;
    ExactLength distance;
};

struct Settled {
    NodeIndex node;
    BucketEntry entry;
};

}  // namespace

bool bucketMatrix(const Hierarchy& h, const NodeIndex* sources, std::size_t sourceCount,
                  const NodeIndex* targets, std::size_t targetCount, unsigned threads,
                  double* out, const std::function<bool(std::size_t row)>& rowDone) {
    threads = std::max(1u, threads);
    const std::size_t n = h.nodeCount();
    // Each thread's climbs towards targets, then all of them in buckets by node.
    std::vector<std::vector<Settled>> found(threads);
    std::vector<std::unique_ptr<UpwardSearch>> searches(threads);
    parallelFor(targetCount, threads, 8, [&](std::size_t t, unsigned worker) {
        if (!searches[worker]) searches[worker] = std::make_unique<UpwardSearch>(h, false);
        UpwardSearch& search = *searches[worker];
        search.start(h.rank[targets[t]]);
        while (!search.done()) {
            NodeIndex v;
            if (search.settle(v))
                found[worker].push_back(
                    {v, {static_cast<std::uint32_t>(t), search.distance(v)}});
        }
    });
    // Counts go one slot up, so that the running sum turns them into starts: counts 2, 0, 3 give
    // 0, 2, 2, 5, and node v's entries fill [firstEntry[v], firstEntry[v + 1]).
    std::vector<std::uint32_t> firstEntry(n + 1, 0);
    for (const auto& list : found)
        for (const Settled& s : list) ++firstEntry[s.node + 1];
    for (std::size_t v = 0; v < n; ++v) firstEntry[v + 1] += firstEntry[v];
    std::vector<BucketEntry> buckets(firstEntry[n]);
    {
        // A copy to advance while filling, as the source climbs still need the starts in
        // firstEntry.
        std::vector<std::uint32_t> fill(firstEntry.begin(), firstEntry.end() - 1);
        for (auto& list : found) {
            for (const Settled& s : list) buckets[fill[s.node]++] = s.entry;
            std::vector<Settled>().swap(list);
        }
    }
    std::atomic<bool> stopped{false};
    std::vector<std::vector<ExactLength>> rows(threads);
    // These searches were made for climbs towards targets; left in place, the null test below
    // would reuse them for the sources.
    for (auto& search : searches) search.reset();
    parallelFor(sourceCount, threads, 1, [&](std::size_t s, unsigned worker) {
        // Rows already begun still finish. Relaxed order is enough, as the flag carries no other
        // data with it.
        if (stopped.load(std::memory_order_relaxed)) return;
        if (!searches[worker]) searches[worker] = std::make_unique<UpwardSearch>(h, true);
        UpwardSearch& search = *searches[worker];
        std::vector<ExactLength>& row = rows[worker];
        row.assign(targetCount, kNoExactLength);
        search.start(h.rank[sources[s]]);
        while (!search.done()) {
            NodeIndex v;
            if (!search.settle(v)) continue;
            const ExactLength d = search.distance(v);
            for (std::uint32_t i = firstEntry[v]; i < firstEntry[v + 1]; ++i) {
                const BucketEntry& b = buckets[i];
                row[b.target] = std::min(row[b.target], d + b.distance);
            }
        }
        double* cells = out + s * targetCount;
        for (std::size_t t = 0; t < targetCount; ++t)
            cells[t] = row[t] == kNoExactLength ? std::numeric_limits<double>::infinity()
                                                : h.scale.toDouble(row[t]);
        if (rowDone && !rowDone(s)) stopped = true;
    });
    return !stopped;
}

}  // namespace viapath
