/*
 * Builds the serve command's description once and hands out the same object on each call: its
 * name, the function that runs it, and the texts from which its help is made. The entry holds no
 * server code; it only points to runServe, which receives the parsed arguments. Most of its
 * options are described here because their meaning or default is serve's own, while --metric is
 * taken from the shared options. Limits and defaults appear only as words in the help, so changing
 * a number here changes what users read and not what the server does.
 */
#include "app/serve_command.h"

#include "app/shared_options.h"
#include "commands/commands.h"

namespace tool {

// clang-format off
const CommandSpec& serveCommand() {
    // The static is built on the first call, and C++ makes that happen once even if threads race
    // to it. The values are matched by position: name, function, summary, usage lines,
    // description, options. Commas matter in the texts: usage lines are separate strings, while
    // the description is one string made of adjacent literals, so a comma added there would split
    // it into two fields.
    static const CommandSpec command =
        {"serve",
         runServe,
         "routing services over HTTP (OSRM-shaped) and a map page",
         {"viapath serve FILE.topo [--host H] [--port P] [--threads N] [--weight distance|time]",
          "                     [--speed KMH] [--max-snap D] [--max-table N] [--max-route N]",
          "                     [--max-alternatives N] [--max-url BYTES] [--max-body BYTES]",
          "                     [--timeout S] [--max-wait MS] [--web DIR] [--attribution TEXT]",
          "                     [--search hierarchy|dijkstra|auto] [--quiet]"},
         "Loads FILE.topo and its coordinates (FILE.coords) once and answers\n"
         "  GET /route/v1/{profile}/{x},{y};{x},{y}[;...]   routes, with alternatives\n"
         "  GET /table/v1/{profile}/{x},{y};...             distance and duration tables\n"
         "  GET /nearest/v1/{profile}/{x},{y}               the node a point snaps to\n"
         "in the request and answer shapes of the OSRM HTTP API, and the map page at /\n"
         "(docs/server.md describes every service, option and field).\n"
         "SIGINT or SIGTERM stops the server after the requests in progress.\n"
         "Linux only: the Windows builds have no server.",
         {{"--host", "H", "where to listen (default 127.0.0.1)"},
          {"--port", "P",
           "the port (default 5000; 0: any free one); 'listening on\n"
           "http://H:P/' is printed on standard output"},
          {"--threads", "N", "requests answered at once (default 4)"},
          {"--weight", "W",
           "what link lengths are: distance in metres (the default;\n"
           "durations at --speed, default 50 km/h) or time in seconds"},
          {"--speed", "KMH", "the speed durations are reckoned at (default 50)"},
          {"--max-snap", "D",
           "a point further than D from every node is NoSegment\n"
           "(default 1000 metres for longitude/latitude, no limit planar)"},
          {"--max-table", "N", "the most coordinates of a table (100): TooBig"},
          {"--max-route", "N", "the most coordinates of a route (500): TooBig"},
          {"--max-alternatives", "N", "the most alternatives asked (3): TooBig"},
          {"--max-url", "BYTES", "the longest URL (8192, the most)"},
          {"--max-body", "BYTES", "the longest body (65536)"},
          {"--timeout", "S", "seconds to read a request and to write its answer (5)"},
          {"--max-wait", "MS", "the longest a request waits for the router (2000): 503 Busy"},
          {"--web", "DIR", "the map page's files (default: web/ of the source tree)"},
          {"--attribution", "TEXT",
           "the data's credit, shown on the map page (for OpenStreetMap\n"
           "data: (c) OpenStreetMap contributors)"},
          {"--search", "S",
           "routes and tables from NET.ch (viapath prepare) or by\n"
           "searching; auto (default) as for route"},
          {"--quiet", nullptr, "no log line per request on standard error"},
          kMetric}};
    // The reference stays valid until the program ends, so callers may keep it.
    return command;
}
// clang-format on

}  // namespace tool
