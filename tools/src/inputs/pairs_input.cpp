/*
 * Reads a batch's pairs into a list that keeps file order and line numbers. Lines are trimmed,
 * split by splitPairLine and, for the first one with content, tested for being a header that sets
 * which column is the start. A malformed line is recorded with its error and reading goes on,
 * whereas a header of unclear order stops the whole read. Whether a text is a valid id or point is
 * not checked here.
 */
#include "inputs/pairs_input.h"

#include <algorithm>
#include <cctype>

#include "app/cli.h"
#include "inputs/text_input.h"

namespace tool {
namespace {

// The casts to unsigned char matter because std::isspace is undefined for negative values, which a
// plain char can have in UTF-8 text. A blank string brings a up to b and gives an empty result.
std::string trimmed(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// Runs of separators, and those at either end, make no empty parts: "1 ; 2" gives "1" and "2".
std::vector<std::string> splitOn(const std::string& s, bool (*isSeparator)(char)) {
    std::vector<std::string> parts;
    std::string cur;
    bool any = false;
    for (char c : s) {
        if (isSeparator(c)) {
            if (any) parts.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) parts.push_back(cur);
    return parts;
}

bool isWord(const std::string& s) {
    return !s.empty() && std::isalpha(static_cast<unsigned char>(s[0]));
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The column of the start node named by a header line: 0 for from,to (or
// source,target), 1 for to,from. On one-way links the order is the answer,
// so a header that names neither order is refused rather than guessed.
int startColumn(const std::vector<std::string>& names, std::int64_t line) {
    auto isStart = [](const std::string& n) { return n == "from" || n == "source"; };
    auto isEnd = [](const std::string& n) { return n == "to" || n == "target"; };
    // One name, three names or a pair such as from,from fall through to the refusal below.
    if (names.size() == 2) {
        const std::string a = lower(names[0]), b = lower(names[1]);
        if (isStart(a) && isEnd(b)) return 0;
        if (isEnd(a) && isStart(b)) return 1;
    }
    std::string shown;
    for (const std::string& n : names) shown += (shown.empty() ? "" : ",") + n;
    fail(kFailed, "line " + std::to_string(line) + ": the header '" + shown +
                      "' does not say which node is the start: name the two columns from,to "
                      "or source,target (in either order), or leave the header out");
}

}  // namespace

std::vector<std::string> splitPairLine(const std::string& line) {
    std::vector<std::string> tokens = splitOn(
        line, [](char c) { return c == ';' || std::isspace(static_cast<unsigned char>(c)) != 0; });
    if (tokens.size() != 1) return tokens;
    // "A,B": commas separate the nodes, except the one inside a point @X,Y.
    std::vector<std::string> parts;
    // Worked example: "@1,2,@3,4" is cut at each comma. "@1" opens a part and "2" joins it, since
    // that part starts with '@' and has no comma yet. "@3" opens the next because "@1,2" is
    // complete, and "4" joins that one. The loop runs to i == size so that the last piece is taken
    // too.
    std::size_t start = 0;
    const std::string& t = tokens[0];
    for (std::size_t i = 0; i <= t.size(); ++i) {
        if (i < t.size() && t[i] != ',') continue;
        std::string part = t.substr(start, i - start);
        if (!parts.empty() && parts.back()[0] == '@' && parts.back().find(',') == std::string::npos)
            parts.back() += "," + part;
        else
            parts.push_back(part);
        start = i + 1;
    }
    return parts;
}

std::vector<PairLine> readPairs(const std::string& path) {
    TextInput in(path);
    std::vector<PairLine> pairs;
    std::string text;
    bool seenData = false;
    int start = 0;  // the column of the start node
    while (in.readLine(text)) {
        const std::string line = trimmed(text);
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> nodes = splitPairLine(line);
        // A line of separators alone, such as ";", splits into nothing, and all_of is true for an
        // empty range; the test for empty keeps it from passing as a header.
        const bool header =
            !seenData && !nodes.empty() && std::all_of(nodes.begin(), nodes.end(), isWord);
        // Set for a header as well, so a later line of two words is taken as a pair, not as a
        // second header.
        seenData = true;
        if (header) {
            start = startColumn(nodes, in.lineNumber());
            continue;
        }
        PairLine p;
        p.line = in.lineNumber();
        // Empty texts come from commas: "5," splits into "5" and "", which is reported as an
        // error.
        if (nodes.size() == 2 && !nodes[0].empty() && !nodes[1].empty()) {
            // Under a to,from header start is 1, so the line "7,9" gives a = "9" and b = "7".
            p.a = nodes[static_cast<std::size_t>(start)];
            p.b = nodes[static_cast<std::size_t>(1 - start)];
        } else {
            p.error = "expected two nodes (A B, A,B or A;B; a node is an id or @X,Y), found '" +
                      line + "'";
        }
        pairs.push_back(p);
    }
    return pairs;
}

}  // namespace tool
