// The stored network and the engine's answers as the tests read them: one
// walk over the graphs, so that every comparison sees the same entries.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "paths/float_bits.h"

namespace viapath {

// Node `v`'s entries in `g`, in list order (newest first).
inline std::vector<ListEntry> linkEntries(const LinkStore& g, NodeIndex v) {
    std::vector<ListEntry> list;
    g.forEachLink(v, [&list](const ListEntry& e) {
        list.push_back(e);
        return true;
    });
    return list;
}

// Visits node `v`'s entries in the forward (1) or reverse (-1) graph of
// `net` in list order, the reverse graph's with the link ids the network
// derives, while `visit` returns true.
template <class Visit>
void forEachEntry(const Network& net, int direction, NodeIndex v, Visit visit) {
    if (direction == 1)
        net.forward().forEachLink(v, visit);
    else
        net.forEachReverseLink(v, visit);
}

// Those entries as a list.
inline std::vector<ListEntry> linkEntries(const Network& net, int direction, NodeIndex v) {
    std::vector<ListEntry> list;
    forEachEntry(net, direction, v, [&list](const ListEntry& e) {
        list.push_back(e);
        return true;
    });
    return list;
}

// Appends `n` in decimal, as std::to_string writes it, without a temporary:
// the descriptions below cover whole networks, and the tests take many.
template <class Integer>
void appendNumber(std::string& s, Integer n) {
    char digits[24];
    s.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// Every node id in creation order and every entry of both graphs, in list
// order: two networks with equal descriptions answer every query alike. The
// reverse graph as it is stored: the link ids the network gives its entries
// follow from the forward graph (and deriving them costs the square of a
// node's degree, seconds on the large networks of the reader's tests).
inline std::string describe(const Network& net) {
    std::string s;
    const NodeIds& ids = net.nodes();
    for (std::size_t v = 0; v < ids.size(); ++v) {
        appendNumber(s, ids.id(v));
        s += ' ';
    }
    for (const LinkStore* g : {&net.forward(), &net.reverse()}) {
        s += '|';
        for (std::size_t v = 0; v < g->nodeCount(); ++v)
            g->forEachLink(static_cast<NodeIndex>(v), [&](const ListEntry& r) {
                appendNumber(s, r.linkId);
                s += ':';
                appendNumber(s, ids.id(v));
                s += '>';
                appendNumber(s, ids.id(r.to));
                s += '@';
                appendNumber(s, bitsOf(r.length));
                s += ' ';
                return true;
            });
    }
    return s;
}

// Everything a fault must leave alone: the stored network, the last search
// results and the via list.
inline std::string snapshot(const Engine& e) {
    std::string s = describe(e.network());
    const NodeIds& ids = e.network().nodes();
    for (std::size_t v = 0; v < ids.size(); ++v) {
        const std::int32_t n = ids.id(static_cast<NodeIndex>(v));
        s += ' ';
        appendNumber(s, e.pi(n, 1));
        s += '/';
        s += std::to_string(e.pv(n, 1));
        s += '/';
        appendNumber(s, e.pi(n, -1));
        s += '/';
        appendNumber(s, e.pi(n, 0));
    }
    return s + " via " + std::to_string(e.pi(0, 0)) + " " + std::to_string(e.pv(0, 0));
}

}  // namespace viapath
