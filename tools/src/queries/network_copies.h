// Networks for the threads of a batch that searches: the library keeps one
// last search per network, so each thread but the first searches a network
// of its own, loaded from the same file when the thread first needs it.
#pragma once

#include <string>
#include <vector>

#include "viapath_ext.h"

namespace tool {

class NetworkCopies {
public:
    // `path`: the file the default network was loaded from; `threads` slots.
    NetworkCopies(std::string path, unsigned threads);
    ~NetworkCopies();
    NetworkCopies(const NetworkCopies&) = delete;
    NetworkCopies& operator=(const NetworkCopies&) = delete;

    // The network of thread `worker`: the default one for thread 0, else its
    // own copy (loaded on its first call, from that thread alone). Throws
    // Failure when the copy cannot be loaded.
    viapath_network* of(unsigned worker);

private:
    const std::string path_;
    std::vector<viapath_network*> copies_;
};

}  // namespace tool
