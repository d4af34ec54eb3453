// The HTTP side of `viapath serve`: the routing services, the network's
// drawing and the map page's files, with limits on the request's size and
// time, one log line per request on standard error, and a stop on SIGINT or
// SIGTERM.
#pragma once

#include <string>

#include "network_view.h"
#include "osrm_service.h"

namespace serve {

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 5000;  // 0: any free port
    int threads = 4;
    std::size_t maxUrl = 8192;    // bytes of the request line's target (httplib's most)
    std::size_t maxBody = 65536;  // bytes of a request's body
    int timeoutSeconds = 5;       // to read a request and to write its answer
    std::string webDir;           // the map page's files; empty: no page
    bool quiet = false;           // no log line per request
};

// Serves until SIGINT or SIGTERM; prints "listening on http://HOST:PORT/" on
// standard output once the port is bound. Returns the exit status.
int runHttp(const HttpSettings& settings, OsrmService& service, const NetworkView& view,
            const std::string& about);

}  // namespace serve
