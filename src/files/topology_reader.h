// Loading a topology file into a network.
//
// File layout (every field little-endian, no padding):
//   header, 8 bytes:   int32 nodeCount (read and ignored), int32 linkCount
//   linkCount records, 24 bytes each:
//     int32 linkId, int32 nodeA, int32 nodeB, float64 length, int32 direction
// Each record becomes one InsLink call, in file order; records with a
// direction other than 1, -1 or 0 are skipped. A linkCount of 0 or below
// means no records. Bytes after the last record are never read.
//
// Choices where the format leaves room:
// - A path that opens but whose header read fails with an error (a
//   directory, where the system lets one open it) counts as a file that
//   cannot be opened: the same result and notice on every platform.
// - A read error after the header counts as a file that ends there.
// - A file that ends inside the header or before linkCount complete records
//   loads nothing: the records are read into a buffer first and inserted only
//   when all of them are there. The network stays exactly as before.
// - The reader never allocates for the claimed linkCount unchecked: where the
//   stream can tell its size (64-bit on every platform), the size is checked
//   first and the record array reserved whole; from a stream that cannot
//   tell, the array grows with the records read. Either way the records are
//   read in bounded blocks, so memory follows the bytes actually present.
// - Memory for the whole file (node index, both graphs) is reserved before the
//   first record is inserted, and the records then go in through one bulk
//   insertion that allocates before it changes anything: running out of
//   memory loads nothing and gives false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/file_names.h"

namespace viapath {

class Network;
struct LinkInput;

enum class TopologyLoad {
    kLoaded,       // every record processed
    kCannotOpen,   // the file could not be opened or not read at all; nothing changed
    kTruncated,    // shorter than its header and linkCount say; nothing changed
    kOutOfMemory,  // see above
};

// What the reader saw of the file, for a host that reports on it. Counting
// changes nothing the reader does: the same records reach the network.
struct TopologyCounts {
    bool opened = false;              // false: the open itself failed
    bool headerComplete = false;
    std::int32_t headerNodes = 0;
    std::int32_t headerLinks = 0;
    std::int64_t records = 0;         // complete records present, at most the promised ones
    std::int64_t linksStored = 0;     // records handed to the network
    std::int64_t badDirection = 0;    // records left out; only counted once all are present
    std::int64_t missingRecords = 0;  // promised records that are not complete in the file
    std::int64_t partialBytes = 0;    // bytes of the header or of a record cut short
    long long trailingBytes = -1;     // after the promised records; -1 from a stream without a size
    int systemError = 0;              // errno when the file could not be opened or read
};

// Room that the network's owner needs for the network as a load will leave
// it (the searches' scratch, so that a search after a load never fails for
// memory). Asked once the records are counted and before any is stored:
// a std::bad_alloc from it loads nothing (kOutOfMemory).
class LoadRoom {
public:
    virtual void reserve(std::size_t nodes, std::size_t forwardEntries) = 0;

protected:
    ~LoadRoom() = default;
};

// Stores links as a file's records are stored (every direction valid):
// room for their nodes, `room` asked, then all of them in one bulk
// insertion. Throws std::bad_alloc with nothing stored. `links` serves as
// scratch (see Network::insertReservedLinks).
void storeLinks(Network& network, std::vector<LinkInput>& links, LoadRoom* room);

// The reader itself, without any notice to a user; fills `counts` when given.
// `path` is in the system's encoding unless `encoding` says UTF-8.
TopologyLoad loadTopologyFile(Network& network, const char* path, TopologyCounts* counts = nullptr,
                              LoadRoom* room = nullptr,
                              NameEncoding encoding = NameEncoding::kSystem) noexcept;

// ReadTopoFile as every host sees it: loadTopologyFile plus the platform's
// "No such file!" notice when the file cannot be opened; true only for kLoaded.
bool readTopologyFile(Network& network, const char* path, LoadRoom* room = nullptr) noexcept;

}  // namespace viapath
