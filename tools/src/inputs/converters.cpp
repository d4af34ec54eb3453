/*
 * Turns a text description of a road network into link records, choosing the reader from the first
 * line that is neither blank nor a comment. That line is already consumed when the choice is made,
 * so convertText hands it on to the reader together with the input. DIMACS and PACE share
 * readDeclaredItems, which enforces the counts of the p line and takes the two formats'
 * differences as callables. CSV has its own reader, which finds columns by name and can turn
 * coordinate pairs into node ids. The first bad line ends the conversion by throwing, so no
 * partial result is returned.
 */
#include "inputs/converters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "app/cli.h"
#include "inputs/csv_record.h"
#include "viapath.h"

namespace tool {
namespace {

// isspace in the "C" locale, which the tool never leaves, without a call a character.
bool space(char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// The words of `line` into `words`, whose strings keep their room from line to line.
void splitWords(const std::string& line, std::vector<std::string>& words) {
    std::size_t count = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && space(line[i])) ++i;
        std::size_t j = i;
        while (j < line.size() && !space(line[j])) ++j;
        if (j > i) {
            if (count == words.size()) words.emplace_back();
            words[count++].assign(line, i, j - i);
        }
        i = j;
    }
    // Drops words left over from a longer line before: after a line of four words, a line of two
    // must not keep the old third and fourth.
    words.resize(count);
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    splitWords(line, words);
    return words;
}

std::string lowerCase(std::string s) {
    // The cast matters for bytes above 127: where char is signed they would be negative, which
    // tolower does not accept.
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// An empty line counts as blank too, since all_of is true for an empty range.
bool blank(const std::string& line) { return std::all_of(line.begin(), line.end(), space); }
// The c must stand alone or be followed by white space, so a CSV header such as cost,link_id is
// not mistaken for a comment.
bool comment(const std::string& line) {
    return !line.empty() && line[0] == 'c' &&
           (line.size() == 1 || std::isspace(static_cast<unsigned char>(line[1])));
}

[[noreturn]] void badLine(std::int64_t line, const std::string& what) {
    fail(kFailed, "line " + std::to_string(line) + ": " + what);
}

// A number written in decimals: [sign] digits [. digits] [e [sign] digits],
// with at least one digit before the exponent. What strtod reads beyond that
// (hexadecimal, inf, nan) is no length or coordinate in these files.
bool decimalText(const std::string& s) {
    std::size_t i = 0, digits = 0;
    auto isDigit = [&](std::size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    while (isDigit(i)) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (isDigit(i)) ++i, ++digits;
    }
    // Digits on either side of the point are enough: 5. and .5 pass, while a lone point or sign is
    // refused.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        // An exponent mark needs digits after it, so 1e and 1e+ are refused.
        if (!isDigit(i)) return false;
        while (isDigit(i)) ++i;
    }
    return i == s.size();
}

// The form is checked first, so parseDouble sees only plain decimals and is not called for
// anything else.
bool parseDecimal(const std::string& text, double& out) {
    return decimalText(text) && parseDouble(text, out);
}

// Stores the length in out and throws unless it is finite, not negative and still finite as a
// float. The last test is the stricter one: 1e39 fits a double but not a float. A length of 0 is
// allowed.
void checkLength(std::int64_t line, const std::string& text, double& out) {
    if (!parseDecimal(text, out) || !std::isfinite(out))
        badLine(line, "length '" + text + "' is not a number");
    if (out < 0) badLine(line, "length " + text + " is negative; lengths must be 0 or more");
    if (!std::isfinite(static_cast<float>(out)))
        badLine(line, "length " + text + " is too large (at most about 3.4e38)");
}

// Node id of a DIMACS or PACE line: 1 to the declared node count.
std::int32_t nodeId(std::int64_t line, const std::string& text, std::int64_t declared) {
    std::int32_t v;
    if (!parseInt32(text, v)) badLine(line, "node id '" + text + "' is not a whole number");
    if (v < 1 || v > declared)
        badLine(line, "node id " + text + " is outside 1.." + std::to_string(declared) +
                          " that the p line declares");
    return v;
}

struct Header {
    std::int64_t nodes = 0, items = 0;
};

// Expects w[1] to have been matched by the caller. Both counts must fit 32 bits, which also keeps
// the link ids numbered from them in range.
Header parseProblemLine(std::int64_t line, const std::vector<std::string>& w, const char* kind,
                        const char* itemName) {
    std::int32_t n, m;
    if (w.size() != 4)
        badLine(line, std::string("expected 'p ") + kind + " NODES " + itemName + "'");
    if (!parseInt32(w[2], n) || n < 0)
        badLine(line, "node count '" + w[2] + "' is not a whole number >= 0");
    if (!parseInt32(w[3], m) || m < 0)
        badLine(line, std::string(itemName) + " count '" + w[3] + "' is not a whole number >= 0");
    return {n, m};
}

// The body of a format that opens with 'p KIND NODES COUNT': blank lines and
// comments skipped, one item a line, exactly as many as declared. checkShape
// judges a line's words, makeLink turns them into a link (its id is the
// item's number).
template <class CheckShape, class MakeLink>
void readDeclaredItems(TextInput& in, std::string line, Conversion& c, const char* kind,
                       const char* countName, const char* items, CheckShape checkShape,
                       MakeLink makeLink) {
    const Header h = parseProblemLine(in.lineNumber(), splitWords(line), kind, countName);
    c.declaredNodes = h.nodes;
    // Room by what the input can hold (an item takes at least 4 bytes of
    // text), not by the count it claims.
    const std::int64_t room = in.textBytes() >= 0 ? in.textBytes() / 4 + 1 : std::int64_t{1} << 16;
    // For an input of 40 bytes room is 11, so a p line claiming two billion arcs still reserves
    // space for 11. When the size is unknown (negative), the limit is 65536. This is only a
    // starting capacity, and the vector can grow past it.
    c.links.reserve(static_cast<std::size_t>(std::min(h.items, room)));
    std::vector<std::string> w;
    while (in.readLine(line)) {
        if (blank(line) || comment(line)) continue;
        const std::int64_t ln = in.lineNumber();
        splitWords(line, w);
        // w has at least one word here, because blank lines were skipped with the same definition
        // of white space that splitWords uses.
        if (w[0] == "p") badLine(ln, "a second p line");
        // Has to run before makeLink, which indexes the words without checking how many there are.
        checkShape(ln, w);
        if (static_cast<std::int64_t>(c.links.size()) >= h.items)
            badLine(ln, std::string("more ") + items + " than the " + std::to_string(h.items) +
                            " that the p line declares");
        Link l = makeLink(ln, w, h.nodes);
        // The link is not in the vector yet, hence the + 1: the first item gets id 1 and the last
        // one the declared count.
        l.linkId = static_cast<std::int32_t>(c.links.size() + 1);
        c.links.push_back(l);
    }
    // Too many items were refused inside the loop, so a difference here means too few.
    if (static_cast<std::int64_t>(c.links.size()) != h.items)
        fail(kFailed, "after line " + std::to_string(in.lineNumber()) + ": the input ends after " +
                          std::to_string(c.links.size()) + " " + items +
                          " but the p line declares " + std::to_string(h.items));
}

void convertDimacs(TextInput& in, std::string line, Conversion& c) {
    readDeclaredItems(
        in, line, c, "sp", "ARCS", "arcs",
        [](std::int64_t ln, const std::vector<std::string>& w) {
            if (w[0] != "a")
                badLine(ln, "expected an arc 'a FROM TO LENGTH' or a comment 'c ...', found '" +
                                w[0] + "'");
            if (w.size() != 4) badLine(ln, "an arc needs three values: 'a FROM TO LENGTH'");
        },
        [](std::int64_t ln, const std::vector<std::string>& w, std::int64_t nodes) {
            Link l;
            l.nodeA = nodeId(ln, w[1], nodes);
            l.nodeB = nodeId(ln, w[2], nodes);
            checkLength(ln, w[3], l.length);
            // An arc runs one way only; a two-way road takes a second a line with the ends
            // swapped.
            l.direction = 1;
            return l;
        });
}

void convertPace(TextInput& in, std::string line, Conversion& c) {
    readDeclaredItems(
        in, line, c, "tw", "EDGES", "edges",
        [](std::int64_t ln, const std::vector<std::string>& w) {
            if (w.size() != 2) badLine(ln, "an edge is two node ids 'U V'");
        },
        [](std::int64_t ln, const std::vector<std::string>& w, std::int64_t nodes) {
            Link l;
            l.nodeA = nodeId(ln, w[0], nodes);
            l.nodeB = nodeId(ln, w[1], nodes);
            if (l.nodeA == l.nodeB)
                badLine(ln, "edge " + w[0] + " " + w[1] +
                                " is a loop, which this format does not allow");
            // The edge line holds no length, so one is computed from the two ids.
            l.length = paceLength(static_cast<std::uint32_t>(l.nodeA),
                                  static_cast<std::uint32_t>(l.nodeB));
            l.direction = 0;
            return l;
        });
}

void convertCsv(TextInput& in, std::string line, Conversion& c, char separator) {
    if (separator == 0) separator = detectSeparator(line);
    // The header goes through the same record reader as the rows, so its names may be quoted as
    // well.
    const std::vector<std::string> header = readCsvRecord(in, line, separator);
    std::map<std::string, std::size_t> column;
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string name = lowerCase(header[i]);
        // Names are compared in lower case, so Length and LENGTH in one header count as a
        // duplicate.
        if (!column.emplace(name, i).second)
            badLine(in.lineNumber(), "column " + name + " appears twice");
    }
    auto has = [&](const char* name) { return column.count(name) != 0; };
    const bool byId = has("node_a") || has("node_b");
    const bool byPosition = has("x_a") || has("y_a") || has("x_b") || has("y_b");
    const char* usage =
        "the header must be link_id,node_a,node_b,length,direction or "
        "link_id,x_a,y_a,x_b,y_b,length,direction";
    // Equal flags mean either that neither kind of end column is present or that both are; one
    // column of a kind is enough to set its flag. A kind that is chosen but incomplete is reported
    // by the loop over the needed names.
    if (byId == byPosition) badLine(in.lineNumber(), usage);
    const std::vector<const char*> needed =
        byId ? std::vector<const char*>{"link_id", "node_a", "node_b", "length", "direction"}
             : std::vector<const char*>{"link_id", "x_a",    "y_a",      "x_b",
                                        "y_b",     "length", "direction"};
    for (const char* name : needed)
        if (!has(name))
            badLine(in.lineNumber(), std::string("column ") + name + " is missing; " + usage);
    c.declaredNodes = -1;

    while (in.readLine(line)) {
        if (blank(line)) continue;
        // Taken before the record is read, since a quoted field may move the reader on to later
        // lines.
        const std::int64_t ln = in.lineNumber();
        const std::vector<std::string> f = readCsvRecord(in, line, separator);
        if (f.size() != header.size())
            badLine(ln, std::to_string(f.size()) + " fields where the header has " +
                            std::to_string(header.size()));
        // The names asked for below were all checked against the header, so column[name] finds an
        // entry and does not insert one that would point to field 0.
        auto field = [&](const char* name) -> const std::string& { return f[column[name]]; };
        Link l;
        if (!parseInt32(field("link_id"), l.linkId))
            badLine(ln,
                    "link_id '" + field("link_id") + "' is not a whole number in the 32-bit range");
        if (!parseInt32(field("direction"), l.direction) || !validDirection(l.direction))
            badLine(ln, "direction '" + field("direction") +
                            "' must be 1 (a to b), -1 (b to a) or 0 (both ways)");
        checkLength(ln, field("length"), l.length);
        if (byId) {
            // The character at index 5, just after the underscore, tells which end to fill. Unlike
            // the DIMACS and PACE readers, this one also accepts zero and negative ids.
            for (const char* name : {"node_a", "node_b"}) {
                std::int32_t v;
                if (!parseInt32(field(name), v))
                    badLine(ln, std::string(name) + " '" + field(name) +
                                    "' is not a whole number in the 32-bit range");
                (name[5] == 'a' ? l.nodeA : l.nodeB) = v;
            }
        } else {
            double xy[4];
            const char* names[4] = {"x_a", "y_a", "x_b", "y_b"};
            for (int i = 0; i < 4; ++i)
                if (!parseDecimal(field(names[i]), xy[i]) || !std::isfinite(xy[i]))
                    badLine(ln,
                            std::string(names[i]) + " '" + field(names[i]) + "' is not a number");
            // The a end is looked up before the b end, and the coordinates are stored below in the
            // same order. If both are new and no ids have been handed out, they get ids 1 and 2
            // and go to slots 0 and 1.
            l.nodeA = PosToID(xy[0], xy[1]);
            l.nodeB = PosToID(xy[2], xy[3]);
            if (l.nodeA < 1 || l.nodeB < 1) badLine(ln, "no more position ids can be handed out");
            // A new pair gets the next id: keep its coordinates for the sidecar.
            if (l.nodeA > static_cast<std::int64_t>(c.positionCoords.size()))
                c.positionCoords.emplace_back(xy[0], xy[1]);
            // Tested after the a end was stored: when both ends are the same new position, its id
            // no longer exceeds the size and the pair is not added twice.
            if (l.nodeB > static_cast<std::int64_t>(c.positionCoords.size()))
                c.positionCoords.emplace_back(xy[2], xy[3]);
            // Ids come in sequence from 1, so the largest is the number of positions.
            c.positions = std::max<std::int64_t>(c.positions, std::max(l.nodeA, l.nodeB));
        }
        c.links.push_back(l);
    }
}

}  // namespace

double paceLength(std::uint32_t u, std::uint32_t v) {
    // Ordering the ids first gives an edge the same length whichever way round it is written.
    const std::uint32_t a = u < v ? u : v, b = u < v ? v : u;
    // The products wrap modulo 2^32, which is defined for unsigned values. For edge 1 2 the two
    // products combine to 103314787, whose remainder 787 gives length 788; lengths run from 1 to
    // 1000.
    const std::uint32_t h = (a * 73856093u) ^ (b * 19349663u);
    return 1.0 + static_cast<double>(h % 1000u);
}

Conversion convertText(TextInput& in, const ConvertOptions& options) {
    Conversion c;
    std::string line;
    // Loops only over leading blank lines and comments: the first other line either leads to a
    // return or throws.
    while (in.readLine(line)) {
        if (blank(line) || comment(line)) continue;
        const std::vector<std::string> w = splitWords(line);
        if (w.size() >= 2 && w[0] == "p" && w[1] == "sp") {
            c.format = "dimacs";
            convertDimacs(in, line, c);
        } else if (w.size() >= 2 && w[0] == "p" && w[1] == "tw") {
            c.format = "pace";
            convertPace(in, line, c);
        } else if (lowerCase(line).find("link_id") != std::string::npos) {
            c.format = "csv";
            convertCsv(in, line, c, options.separator);
        } else {
            badLine(in.lineNumber(),
                    "unknown format: expected a DIMACS 'p sp' line, a PACE 'p tw' line "
                    "or a CSV header starting link_id");
        }
        return c;
    }
    // Reached also when the input holds nothing but blank lines and comments.
    fail(kFailed, "the input is empty: no links to convert");
}

}  // namespace tool
