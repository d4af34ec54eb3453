// How a coordinate operation ended. The C adapter (ext/coordinates_call.cpp)
// turns it into the extended interface's status codes.
#pragma once

namespace viapath {

enum class GeoStatus {
    kOk,
    kBadArgument,    // a bad kind, a coordinate that is not finite, a latitude outside [-90, 90]
    kNoNode,         // the node has no coordinates
    kNoCoordinates,  // no node has any
    kNoNetworkNode,  // no node of the network has any
    kBadFormat,      // a file not in the coordinates layout
    kCannotRead,     // a file that cannot be opened or read
};

}  // namespace viapath
