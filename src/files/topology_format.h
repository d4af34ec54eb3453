// The topology file's layout, for the reader and for every program that
// writes or inspects such files (every field little-endian, no padding):
//   header, 8 bytes:  int32 nodeCount, int32 linkCount
//   24 bytes a record: int32 linkId, int32 nodeA, int32 nodeB,
//                      float64 length, int32 direction
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/little_endian.h"

namespace viapath {

constexpr std::size_t kTopologyHeaderBytes = 8;
constexpr std::size_t kTopologyRecordBytes = 24;

struct TopologyRecord {
    std::int32_t linkId;
    std::int32_t nodeA;
    std::int32_t nodeB;
    double length;
    std::int32_t direction;
};

inline void encodeTopologyHeader(unsigned char* at, std::int32_t nodeCount, std::int32_t linkCount) {
    storeLEInt32(at, nodeCount);
    storeLEInt32(at + 4, linkCount);
}

inline void encodeTopologyRecord(unsigned char* at, const TopologyRecord& r) {
    storeLEInt32(at, r.linkId);
    storeLEInt32(at + 4, r.nodeA);
    storeLEInt32(at + 8, r.nodeB);
    storeLEDouble(at + 12, r.length);
    storeLEInt32(at + 20, r.direction);
}

inline TopologyRecord decodeTopologyRecord(const unsigned char* at) {
    return TopologyRecord{loadLEInt32(at), loadLEInt32(at + 4), loadLEInt32(at + 8),
                          loadLEDouble(at + 12), loadLEInt32(at + 20)};
}

}  // namespace viapath
