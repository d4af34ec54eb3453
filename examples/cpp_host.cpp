// A C++ host: loads a topology file (or builds a small ring road when none is
// given) and prints the shortest route between two nodes with its link ids.
// The header is plain C; from C++ the nine functions are called directly.
//   viapath_cpp_example [FILE.topo A B]
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "viapath.h"

namespace {

// Node ids of the shortest route a..b, empty when b cannot be reached.
std::vector<int> shortestRoute(int a, int b) {
    std::vector<int> nodes;
    if (!stp(a)) return nodes;
    const double d = pv(b, VIAPATH_FORWARD_SEARCH);
    // -1.0: no node b; VIAPATH_UNREACHED: b was not reached.
    if (d == -1.0 || d == VIAPATH_UNREACHED) return nodes;
    for (int n = b; n != a; n = pi(n, VIAPATH_FORWARD_SEARCH)) nodes.insert(nodes.begin(), n);
    nodes.insert(nodes.begin(), a);
    return nodes;
}

}  // namespace

int main(int argc, char** argv) {
    int a = 1, b = 5;
    if (argc == 4) {
        if (!ReadTopoFile(argv[1])) return 1;  // the library has said why
        a = std::atoi(argv[2]);
        b = std::atoi(argv[3]);
    } else {
        // A ring of six nodes, two-way, with a one-way shortcut 1 -> 4.
        for (int n = 1; n <= 6; ++n) InsLink(n, n, n % 6 + 1, 1.0, VIAPATH_BOTH_WAYS);
        InsLink(7, 1, 4, 0.5, VIAPATH_FORWARD);
    }
    const std::vector<int> route = shortestRoute(a, b);
    if (route.empty()) {
        std::fprintf(stderr, "no route from %d to %d\n", a, b);
        return 1;
    }
    std::printf("route %d -> %d, length %g:", a, b, pv(b, VIAPATH_FORWARD_SEARCH));
    for (std::size_t i = 0; i < route.size(); ++i) {
        if (i > 0) std::printf(" -[%d]->", LinkID(route[i - 1], route[i], VIAPATH_FORWARD));
        std::printf(" %d", route[i]);
    }
    std::printf("\n");
    return 0;
}
