// Options that several commands take, described once.
#pragma once

#include "app/arguments.h"

namespace tool {

// The middle field names the option's value in the help; nullptr marks a flag that takes none.
// Being inline, the object is shared by the source files that include this header.
inline const OptionEntry kJson{"--json", nullptr, "print the results as one JSON object"};
// Nodes named as points @X,Y (node_argument.h).
inline const OptionEntry kMetric{"--metric", "M",
                                 "planar or great-circle: how points @X,Y measure the way to\n"
                                 "their nearest node (default: the coordinates' own kind)"};
// serve words its own --max-snap, since it answers NoSegment there; a new default has to be
// written in both texts.
inline const OptionEntry kMaxSnap{"--max-snap", "D",
                                  "a point further than D from every node is refused (0: no\n"
                                  "limit; default 1000 metres for longitude/latitude)"};
inline const OptionEntry kSearch{"--search", "S",
                                 "auto, hierarchy or dijkstra: see viapath help prepare\n"
                                 "(default auto)"};
inline const OptionEntry kThreads{"--threads", "N",
                                  "threads (default 0: every core, or VIAPATH_THREADS)"};

}  // namespace tool
