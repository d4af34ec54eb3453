// The routing engine over a prepared hierarchy (NET.ch, `viapath prepare`):
// routes, tables and snapping from the hierarchy and the coordinates, which
// any number of threads may query at once, so they take no lock;
// alternatives still come from the library's via ranking, one request at a
// time, and wait only for each other.
#pragma once

#include "library_backend.h"
#include "viapath_ext.h"

namespace serve {

class HierarchyBackend : public LibraryBackend {
public:
    // `hierarchy` stays owned by the caller and must outlive this.
    HierarchyBackend(viapath_hierarchy* hierarchy, std::int64_t nodes, std::string path,
                     std::chrono::milliseconds wait)
        : LibraryBackend(nodes, std::move(path), wait), hierarchy_(hierarchy) {}

    const char* name() const override { return "hierarchy"; }
    bool route(std::int32_t from, std::int32_t to, Path& out) override;
    std::vector<Path> routes(std::int32_t from, std::int32_t to, int extra) override;
    std::vector<float> table(const std::vector<std::int32_t>& sources,
                             const std::vector<std::int32_t>& targets) override;

private:
    viapath_hierarchy* const hierarchy_;
};

}  // namespace serve
