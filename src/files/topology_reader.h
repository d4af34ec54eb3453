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
//   first record is inserted, so running out of memory also loads nothing and
//   gives false. Should an insertion fail all the same, the reader stops
//   there, keeps the records inserted before it and gives false.
#pragma once

namespace viapath {

class Network;

enum class TopologyLoad {
    kLoaded,       // every record processed
    kCannotOpen,   // the file could not be opened or not read at all; nothing changed
    kTruncated,    // shorter than its header and linkCount say; nothing changed
    kOutOfMemory,  // see above
};

// The reader itself, without any notice to a user.
TopologyLoad loadTopologyFile(Network& network, const char* path) noexcept;

// ReadTopoFile as every host sees it: loadTopologyFile plus the platform's
// "No such file!" notice when the file cannot be opened; true only for kLoaded.
bool readTopologyFile(Network& network, const char* path) noexcept;

}  // namespace viapath
