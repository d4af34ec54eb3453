// The networks of one benchmark run and everything built from them: the
// viapath engine loaded through insLink as a host loads it, and the peers on
// the same arcs. One network is held at a time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "peers.h"
#include "road_networks.h"

namespace bench {

struct NetworkEntry {
    std::string name;
    std::function<RoadNetwork()> make;
    bool real = false;           // a road network from the data folder
    std::size_t checkSources = 8;  // sources of the agreement check
    bool oracle = false;           // small enough for the literal list model
};

struct Workload {
    RoadNetwork net;
    ArcArrays arcs;
    std::unique_ptr<viapath::Engine> engine;
    std::unique_ptr<OneToAll> bgl, lemon, bfs, oracle;
    std::unique_ptr<OneToAll> coreGiven, coreBfsOrder;  // layout probes
    std::vector<std::int32_t> sources;  // ids, the same sequence for everyone
};

// The catalogue: rome99, NY, BAY, then grids from 10^4 nodes up to
// `maxGridNodes`; `fla_like` (about 1.07 million nodes, 2.7 million arcs) is
// listed separately for the memory measurement.
std::vector<NetworkEntry> catalogue(const std::string& dataDir, long maxGridNodes);
NetworkEntry flaLike();

// Loads every implementation of `entry`.
std::unique_ptr<Workload> load(const NetworkEntry& entry);

// A fresh engine holding `net`, loaded through insLink. Aborts on a refused
// call (the records are all valid).
std::unique_ptr<viapath::Engine> loadEngine(const RoadNetwork& net);

// Holds the workload of the network whose benchmarks run now.
Workload& current(const NetworkEntry& entry);
void releaseCurrent();

// Distances of every node from every check source, compared between viapath
// and each peer, and viapath's predecessors checked against the arcs.
struct Agreement {
    std::size_t compared = 0;  // node distances compared, per peer
    std::size_t bglDiffer = 0, lemonDiffer = 0, floorDiffer = 0, badPredecessors = 0, probeDiffer = 0;
    bool oracleCompared = false;  // every query answer compared with the literal model
    std::size_t oracleDiffer = 0;
    bool ok() const { return bglDiffer + lemonDiffer + floorDiffer + badPredecessors + oracleDiffer + probeDiffer == 0; }
};
Agreement checkAgreement(Workload& w, std::size_t sourceCount);

}  // namespace bench
