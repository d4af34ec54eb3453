// A DLL with every fault the image check must catch: stdcall exports whose
// names carry @N, a name with a leading underscore, too few exports, and
// imports of the compiler's run-time DLLs (C++ library, exception support,
// threads). It is only inspected, never loaded.
#include <mutex>
#include <stdexcept>
#include <string>

namespace {
std::mutex lock;
}

extern "C" __declspec(dllexport) unsigned char __stdcall InsLink(int linkId, int nodeA,
                                                                 int nodeB, double length,
                                                                 int direction) {
    std::lock_guard<std::mutex> guard(lock);
    if (direction > 1) throw std::runtime_error(std::to_string(linkId + nodeA + nodeB));
    return length > 0 ? 1 : 0;
}

extern "C" __declspec(dllexport) int _pi(int nodeId, int mode) { return nodeId + mode; }
