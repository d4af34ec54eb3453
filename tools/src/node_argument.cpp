/*
 * Turns command line text into a node id or a pair of coordinates, refusing node 0.
 */
#include "node_argument.h"

#include "cli.h"

namespace tool {

bool parsePoint(const std::string& text, double& x, double& y) {
    // Four characters is the shortest point possible, as in "@1,2".
    if (text.size() < 4 || text[0] != '@') return false;
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    // Splits at the first comma, so a second one is left to parseDouble.
    return parseDouble(text.substr(1, comma - 1), x) && parseDouble(text.substr(comma + 1), y);
}

NodeChoice NodeArguments::resolve(const std::string& text, const char* which) {
    NodeChoice c;
    if (!parseInt32(text, c.node))
        fail(kUsage, std::string(which) + " '" + text + "' is not a node id (a 32-bit whole number) nor a point @X,Y");
    if (c.node == 0)
        fail(kUsage, "node id 0 cannot be asked about through pi and pv; renumber node 0 in the source data");
    return c;
}

}  // namespace tool
