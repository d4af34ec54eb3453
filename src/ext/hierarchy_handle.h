// What a viapath_hierarchy* points to: a hierarchy, the network it serves
// and that network's change counter when it was built (or loaded), and idle
// query objects for the threads that ask.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/network_handle.h"
#include "hierarchy/hierarchy.h"
#include "hierarchy/hierarchy_query.h"

struct viapath_hierarchy {
    viapath_network* net = nullptr;
    std::uint64_t generation = 0;
    viapath::Hierarchy h;

    // A query object for the calling thread: one of the idle ones, or a new
    // one. Throws std::bad_alloc.
    std::unique_ptr<viapath::HierarchyQuery> takeQuery() {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (!idle.empty()) {
                std::unique_ptr<viapath::HierarchyQuery> q = std::move(idle.back());
                idle.pop_back();
                return q;
            }
        }
        return std::make_unique<viapath::HierarchyQuery>(h);
    }
    void giveBack(std::unique_ptr<viapath::HierarchyQuery> q) noexcept {
        std::lock_guard<std::mutex> hold(lock);
        try {
            idle.push_back(std::move(q));
        } catch (...) {
            // No room to keep it: it goes.
        }
    }

private:
    std::mutex lock;
    std::vector<std::unique_ptr<viapath::HierarchyQuery>> idle;
};
