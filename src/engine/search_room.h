// The room an Engine's searches need, as a bulk load of a topology file asks
// for it before it stores anything: so a file that loads leaves a network
// whose every node can be searched without a new allocation.
#pragma once

#include <cstddef>

#include "engine/engine.h"
#include "files/topology_reader.h"

namespace viapath {

class SearchRoom final : public LoadRoom {
public:
    explicit SearchRoom(Engine& engine) : engine_(engine) {}
    void reserve(std::size_t nodes, std::size_t forwardEntries) override {
        engine_.reserveSearchRoom(nodes, forwardEntries);
    }

private:
    Engine& engine_;
};

}  // namespace viapath
