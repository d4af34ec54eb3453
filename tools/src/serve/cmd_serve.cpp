// viapath serve FILE.topo: the routing services over HTTP and the map page.
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/commands.h"
#include "hierarchy_backend.h"
#include "http_server.h"
#include "inputs/network_load.h"
#include "inputs/node_argument.h"
#include "library_backend.h"
#include "queries/search_choice.h"
#include "viapath_ext.h"

#ifndef VIAPATH_WEB_DIR
#define VIAPATH_WEB_DIR ""
#endif

namespace tool {
namespace {

// Reads a whole-number option within min and max, both included. The fallback passes through the
// same parsing and checks as a typed value.
long long number(Args& args, const char* name, long long fallback, long long min, long long max) {
    const std::string text = args.option(name, std::to_string(fallback));
    double v = 0;
    // The round trip through long long drops any fraction, so 2.5 comes back as 2, differs and is
    // refused.
    if (!parseDouble(text, v) || v != static_cast<double>(static_cast<long long>(v)) || v < min ||
        v > max)
        fail(kUsage, std::string(name) + " is a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not " + text);
    return static_cast<long long>(v);
}

double decimal(Args& args, const char* name, const std::string& fallback, double min) {
    const std::string text = args.option(name, fallback);
    double v = 0;
    // Written as a negated >= so that NaN, which compares false with everything, is refused too.
    if (!parseDouble(text, v) || !(v >= min))
        fail(kUsage,
             std::string(name) + " is a number of at least " + formatFloat(min) + ", not " + text);
    return v;
}

}  // namespace

// Reads and checks the options before loading the network, so a mistyped value fails without
// waiting for the load. The locals are destroyed in reverse order, which matters because the
// backend is given a raw pointer that `search` owns: `search` is declared first and so outlives
// it.
int runServe(Args& args) {
    serve::HttpSettings http;
    serve::ServiceSettings service;
    http.host = args.option("--host", "127.0.0.1");
    http.port = static_cast<int>(number(args, "--port", 5000, 0, 65535));
    http.threads = static_cast<int>(number(args, "--threads", 4, 1, 256));
    // The default is also the ceiling, so this option can only lower the limit.
    http.maxUrl = static_cast<std::size_t>(number(args, "--max-url", 8192, 64, 8192));
    http.maxBody = static_cast<std::size_t>(number(args, "--max-body", 65536, 0, 1 << 30));
    http.timeoutSeconds = static_cast<int>(number(args, "--timeout", 5, 1, 3600));
    http.webDir = args.option("--web", VIAPATH_WEB_DIR);
    http.quiet = args.flag("--quiet");
    const std::string attribution = args.option("--attribution", "");
    const long long waitMs = number(args, "--max-wait", 2000, 1, 3600000);
    const std::string weight = args.option("--weight", "distance");
    if (weight != "distance" && weight != "time")
        fail(kUsage, "--weight is distance (metres) or time (seconds), not " + weight);
    service.weight = weight == "time" ? serve::Weight::Time : serve::Weight::Distance;
    // Kilometres per hour become metres per second: 50 / 3.6 is about 13.89. The minimum of 0.001
    // keeps the speed above zero.
    service.speed = decimal(args, "--speed", "50", 0.001) / 3.6;
    serve::Limits& limits = service.limits;
    limits.tableCoordinates = static_cast<std::size_t>(number(args, "--max-table", 100, 1, 10000));
    // At least 2, since a route needs a start and an end.
    limits.routeCoordinates = static_cast<std::size_t>(number(args, "--max-route", 500, 2, 10000));
    limits.alternatives = static_cast<int>(number(args, "--max-alternatives", 3, 0, 20));
    NodeArguments nodes(args, "");
    SearchChoice search(args);
    const std::string path = args.positionals(1, 1)[0];

    const LoadedNetwork net = loadNetwork("serve", path, Keep::Links);
    nodes.setTopology(path);
    nodes.loadCoords(true);
    service.maxSnap = nodes.maxSnap();
    const serve::NetworkView view(net.links, nodes.lonLat(), path);
    // Has to follow loadNetwork, because the hierarchy is loaded against the library's default
    // network.
    search.choose("serve", path);
    const std::chrono::milliseconds wait(waitMs);
    std::unique_ptr<serve::LibraryBackend> engine;
    // Null when dijkstra was asked for or when auto found no usable file; the plain backend then
    // searches the network itself.
    if (search.hierarchy())
        engine = std::make_unique<serve::HierarchyBackend>(search.hierarchy(), net.report.nodes,
                                                           path, wait);
    else
        engine = std::make_unique<serve::LibraryBackend>(net.report.nodes, path, wait);
    serve::LibraryBackend& backend = *engine;
    serve::OsrmService osrm(backend, view, service);
    // Built once, since these values stay fixed while the server runs. The speed is turned back
    // into km/h, and the weight "time" is published as "duration".
    const nlohmann::json about{{"network", path},
                               {"nodes", net.report.nodes},
                               {"links", net.links.size()},
                               {"lonlat", nodes.lonLat()},
                               {"shapes", view.hasShapes()},
                               {"weight_name", weight == "time" ? "duration" : "distance"},
                               {"speed_kmh", service.speed * 3.6},
                               {"backend", backend.name()},
                               {"max_alternatives", limits.alternatives},
                               {"attribution", attribution},
                               {"version", viapath_version()}};
    std::fprintf(stderr, "viapath serve: %s: %lld nodes, %zu links, routes by %s\n", path.c_str(),
                 static_cast<long long>(net.report.nodes), net.links.size(), backend.name());
    // The service, view and backend are locals of this function, so they stay alive for as long as
    // runHttp runs.
    return serve::runHttp(http, osrm, view, about.dump());
}

}  // namespace tool
