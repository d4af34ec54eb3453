// The PAIRS file of a batch: one pair of nodes a line, "A B", "A,B" or
// "A;B", where a node is an id or a point @X,Y. Blank lines and lines that
// start with '#' are skipped. A first line of words is a header that names
// the columns: from,to or source,target in either order (any case); one that
// names neither order is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

struct PairLine {
    std::int64_t line = 0;  // 1-based line number in the file
    std::string a, b;       // the two node texts, empty when `error` is set
    std::string error;      // why the line is not a pair
};

// Reads the whole file (or standard input for "-"). Throws Failure when it
// cannot be opened or read; a bad line becomes a PairLine with its error.
std::vector<PairLine> readPairs(const std::string& path);

// Splits one line into its node texts as readPairs does.
std::vector<std::string> splitPairLine(const std::string& line);

}  // namespace tool
