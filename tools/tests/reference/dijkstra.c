/* The tool tests' reference Dijkstra, compiled: the same search as the Python
 * one in support.py, step for step, so that the large networks cost the tests
 * milliseconds instead of seconds. It is written for the tests alone and
 * shares nothing with the library.
 *
 * The rules are those of the Python search: a label is the float32 rounding of
 * the double sum of two float32 values; a negative or NaN length is never
 * travelled; a label at or above the unreached distance is dropped; the queue
 * pops the least (label, node id), so nodes are settled in the same order,
 * and a search stopped at a node goes on later from where it stopped.
 */
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#if defined(__GNUC__)
#define REFERENCE_EXPORT __attribute__((visibility("default")))
#else
#define REFERENCE_EXPORT
#endif

typedef struct {
  int64_t *ids;       /* dense index -> node id */
  int32_t *first;     /* arcs of node v: first[v] .. first[v + 1] - 1 */
  int32_t *head;      /* arc -> dense index of the node it leads to */
  float *length;      /* arc -> float length */
  int32_t nodes;
  int64_t *slots;     /* open addressing: node id -> dense index + 1, 0 = empty */
  int32_t *slot_index;
  uint64_t mask;
  float unreached;
} Graph;

typedef struct {
  float label;
  int32_t node;
} Entry;

typedef struct {
  const Graph *graph;
  float *dist;
  unsigned char *settled;
  int32_t *order; /* settled nodes in the order they were settled */
  int32_t count;
  Entry *heap;
  size_t heap_size, heap_room;
} Search;

static uint64_t slot_of(const Graph *g, int64_t id) {
  return ((uint64_t)id * 0x9E3779B97F4A7C15ull >> 17) & g->mask;
}

/* The dense index of a node id, or -1 when no arc touches it. */
REFERENCE_EXPORT int64_t reference_node_index(const Graph *g, int64_t id) {
  for (uint64_t s = slot_of(g, id);; s = (s + 1) & g->mask) {
    if (g->slot_index[s] == 0) return -1;
    if (g->slots[s] == id) return g->slot_index[s] - 1;
  }
}

static int32_t add_node(Graph *g, int64_t id) {
  uint64_t s = slot_of(g, id);
  while (g->slot_index[s] != 0) {
    if (g->slots[s] == id) return g->slot_index[s] - 1;
    s = (s + 1) & g->mask;
  }
  g->slots[s] = id;
  g->ids[g->nodes] = id;
  g->slot_index[s] = ++g->nodes;
  return g->nodes - 1;
}

REFERENCE_EXPORT void reference_graph_free(Graph *g) {
  if (!g) return;
  free(g->ids);
  free(g->first);
  free(g->head);
  free(g->length);
  free(g->slots);
  free(g->slot_index);
  free(g);
}

/* The arcs of `links` records (direction 1: a to b, -1: b to a, 0: both,
 * anything else: neither), each node's arcs in the records' order. NULL when
 * memory runs out. */
REFERENCE_EXPORT Graph *reference_graph_new(int64_t links, const int64_t *a, const int64_t *b,
                                            const float *length, const int64_t *direction,
                                            float unreached) {
  Graph *g = calloc(1, sizeof *g);
  if (!g) return NULL;
  int64_t arcs = 0, ends = 0; /* ends: a bound on the nodes, two per travelled link */
  for (int64_t k = 0; k < links; ++k) {
    int travelled = direction[k] == 1 || direction[k] == 0 || direction[k] == -1;
    arcs += travelled + (direction[k] == 0);
    ends += 2 * travelled;
  }
  uint64_t room = 4;
  while (room < 2 * (uint64_t)ends + 2) room *= 2;
  g->mask = room - 1;
  g->unreached = unreached;
  g->slots = malloc(room * sizeof *g->slots);
  g->slot_index = calloc(room, sizeof *g->slot_index);
  g->ids = malloc(((size_t)ends + 1) * sizeof *g->ids);
  int32_t *from = malloc(((size_t)arcs + 1) * sizeof *from);
  int32_t *to = malloc(((size_t)arcs + 1) * sizeof *to);
  float *len = malloc(((size_t)arcs + 1) * sizeof *len);
  g->head = malloc(((size_t)arcs + 1) * sizeof *g->head);
  g->length = malloc(((size_t)arcs + 1) * sizeof *g->length);
  if (!g->slots || !g->slot_index || !g->ids || !from || !to || !len || !g->head || !g->length) {
    free(from), free(to), free(len);
    reference_graph_free(g);
    return NULL;
  }
  int64_t n = 0;
  for (int64_t k = 0; k < links; ++k) {
    int32_t x = -1, y = -1;
    if (direction[k] == 1 || direction[k] == 0 || direction[k] == -1) {
      x = add_node(g, a[k]);
      y = add_node(g, b[k]);
    }
    if (direction[k] == 1 || direction[k] == 0) from[n] = x, to[n] = y, len[n++] = length[k];
    if (direction[k] == -1 || direction[k] == 0) from[n] = y, to[n] = x, len[n++] = length[k];
  }
  g->first = calloc((size_t)g->nodes + 2, sizeof *g->first);
  if (!g->first) {
    free(from), free(to), free(len);
    reference_graph_free(g);
    return NULL;
  }
  for (int64_t k = 0; k < n; ++k) ++g->first[from[k] + 2];
  for (int32_t v = 0; v < g->nodes; ++v) g->first[v + 2] += g->first[v + 1];
  for (int64_t k = 0; k < n; ++k) { /* a stable counting sort keeps each node's arcs in order */
    int32_t at = g->first[from[k] + 1]++;
    g->head[at] = to[k];
    g->length[at] = len[k];
  }
  free(from), free(to), free(len);
  return g;
}

REFERENCE_EXPORT int64_t reference_node_count(const Graph *g) { return g->nodes; }

REFERENCE_EXPORT void reference_search_free(Search *s) {
  if (!s) return;
  free(s->dist);
  free(s->settled);
  free(s->order);
  free(s->heap);
  free(s);
}

static int push(Search *s, float label, int32_t node);

/* A search from the node of dense index `source`; NULL when memory runs out. */
REFERENCE_EXPORT Search *reference_search_new(const Graph *g, int64_t source) {
  Search *s = calloc(1, sizeof *s);
  if (!s) return NULL;
  s->graph = g;
  s->dist = malloc(((size_t)g->nodes + 1) * sizeof *s->dist);
  s->settled = calloc((size_t)g->nodes + 1, 1);
  s->order = malloc(((size_t)g->nodes + 1) * sizeof *s->order);
  if (!s->dist || !s->settled || !s->order) {
    reference_search_free(s);
    return NULL;
  }
  for (int32_t v = 0; v < g->nodes; ++v) s->dist[v] = g->unreached;
  s->dist[source] = 0.0f;
  if (!push(s, 0.0f, (int32_t)source)) {
    reference_search_free(s);
    return NULL;
  }
  return s;
}

static int before(const Graph *g, Entry x, Entry y) {
  return x.label < y.label || (x.label == y.label && g->ids[x.node] < g->ids[y.node]);
}

static int push(Search *s, float label, int32_t node) {
  if (s->heap_size == s->heap_room) {
    size_t room = s->heap_room ? 2 * s->heap_room : 64;
    Entry *heap = realloc(s->heap, room * sizeof *heap);
    if (!heap) return 0;
    s->heap = heap;
    s->heap_room = room;
  }
  Entry e = {label, node};
  size_t at = s->heap_size++;
  while (at > 0) {
    size_t up = (at - 1) / 2;
    if (!before(s->graph, e, s->heap[up])) break;
    s->heap[at] = s->heap[up];
    at = up;
  }
  s->heap[at] = e;
  return 1;
}

static Entry pop(Search *s) {
  Entry top = s->heap[0], last = s->heap[--s->heap_size];
  size_t at = 0, size = s->heap_size;
  for (;;) {
    size_t child = 2 * at + 1;
    if (child >= size) break;
    if (child + 1 < size && before(s->graph, s->heap[child + 1], s->heap[child])) ++child;
    if (!before(s->graph, s->heap[child], last)) break;
    s->heap[at] = s->heap[child];
    at = child;
  }
  if (size > 0) s->heap[at] = last;
  return top;
}

/* Settles nodes until `until` (a dense index, or -1 for none) is settled and
 * the queue holds nothing as near, or until the queue is empty. Gives how
 * many nodes are settled in all, -1 when memory ran out, -2 when a finite sum
 * is too large for a float (where the Python search fails too). */
REFERENCE_EXPORT int64_t reference_search_settle(Search *s, int64_t until) {
  const Graph *g = s->graph;
  while (s->heap_size > 0) {
    if (until >= 0 && s->settled[until] && s->heap[0].label > s->dist[until]) break;
    Entry e = pop(s);
    if (s->settled[e.node]) continue;
    s->settled[e.node] = 1;
    s->order[s->count++] = e.node;
    for (int32_t k = g->first[e.node]; k < g->first[e.node + 1]; ++k) {
      float length = g->length[k];
      if (length < 0 || length != length) continue;
      double sum = (double)e.label + (double)length;
      /* A finite sum that rounds to infinity: Python's pack refuses it. */
      if (sum >= 0x1.ffffffp127 && sum != (double)INFINITY) return -2;
      float c = (float)sum;
      int32_t w = g->head[k];
      if (c < g->unreached && c < s->dist[w]) {
        s->dist[w] = c;
        if (!push(s, c, w)) return -1;
      }
    }
  }
  return s->count;
}

/* The node ids and distances of the settled nodes from..to-1, in the order
 * they were settled. */
REFERENCE_EXPORT void reference_search_settled(const Search *s, int64_t from, int64_t to,
                                               int64_t *nodes, float *distances) {
  for (int64_t k = from; k < to; ++k) {
    nodes[k - from] = s->graph->ids[s->order[k]];
    distances[k - from] = s->dist[s->order[k]];
  }
}
