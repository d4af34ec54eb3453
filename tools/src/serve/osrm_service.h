// The routing services (route, table, nearest) in the request and answer
// shapes of the OSRM HTTP API, over a routing engine and the network's
// coordinates. Weights are the network's link lengths: with Weight::Distance
// they are distances and durations come from a constant speed; with
// Weight::Time they are durations in seconds and route distances are
// measured along the route's nodes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "network_view.h"
#include "osrm_query.h"
#include "routing_backend.h"

namespace serve {

enum class Weight { Distance, Time };

struct ServiceSettings {
    Weight weight = Weight::Distance;
    double speed = 50.0 / 3.6;  // metres per second, for durations of distance weights
    double maxSnap = 0;         // a point further from every node: NoSegment (0: no limit)
    Limits limits;
};

struct Reply {
    int status = 200;
    std::string body;  // JSON
};

class OsrmService {
public:
    OsrmService(RoutingBackend& backend, const NetworkView& view, ServiceSettings settings)
        : backend_(backend), view_(view), settings_(std::move(settings)) {}

    // Answers a GET of `path` (decoded) with its query options; never throws.
    Reply answer(const std::string& path,
                 const std::vector<std::pair<std::string, std::string>>& params);

private:
    std::string route(const ServiceCall& call);
    std::string table(const ServiceCall& call);
    std::string nearest(const ServiceCall& call);

    RoutingBackend& backend_;
    const NetworkView& view_;
    const ServiceSettings settings_;
};

// {"code": code, "message": message}
std::string errorBody(const std::string& code, const std::string& message);

}  // namespace serve
