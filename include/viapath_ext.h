/*
 * viapath extended interface: what hosts need beyond the nine functions of
 * viapath.h, over the same network (matrices computed inside the library on
 * all cores, the link a route travels, node coordinates and snapping, a table
 * export with a progress callback instead of the dialog).
 *
 * Served by libviapath.so (together with the nine) and, on Windows, by
 * viapath_ext.dll (the nine plus these); viapath.dll itself keeps exactly its
 * nine exports. Every name starts with viapath_. cdecl on every platform.
 *
 * Networks: a viapath_network* is a handle on one network of its own (its
 * links, the results of its last stp and stps, its coordinates), so one
 * process can hold several. viapath_default_network() is the network of the
 * nine functions: what ReadTopoFile and InsLink build, the extended calls see
 * through that handle. Every call on a network is named viapath_net_* and
 * takes the handle first; the handle-less calls of earlier versions
 * (viapath_matrix, viapath_has_node, ...) are the same calls on the default
 * network, and the nine functions have viapath_net_* forms for other ones
 * (viapath_net_stp, viapath_net_ins_link, ...). A null handle gives
 * VIAPATH_E_ARGUMENT (the nine's forms: their in-band failure value).
 *
 * Threads. Any number of threads may query one network at once while
 * nothing changes it: matrices, viapath_net_within, viapath_net_has_node,
 * LinkID, coordinates and snapping, and pi, pv and viapath_net_tree_link on
 * the last search.
 * Changes (InsLink, ReadTopoFile, viapath_read_topology, add_links,
 * set_coords, load_coords) need the host to hold every other call on that
 * network off. stp, stps, PosToID and the table exports replace the
 * network's one last search (or position registry): one at a time, and not
 * beside pi, pv or viapath_net_tree_link on the same network. Networks are
 * independent: calls on different networks never wait for each other. A
 * call the library can see breaking these rules is refused with
 * VIAPATH_E_BUSY (the nine: their failure value), never run: above all a
 * callback (a matrix row, a table export's progress) that calls back into
 * the network its own call is using, whatever it calls; and a change, or a
 * new search, while another thread's call uses what it would replace (pi,
 * pv, LinkID, has_node and node_coords, a few nanoseconds each, are refused
 * from a callback but not counted as uses). The
 * matrix and the table export use threads of their own inside the call and
 * return when they are done.
 *
 * File names are UTF-8 on every platform (on Windows the file is opened by
 * its wide name; a string that is not valid UTF-8 is read in the ANSI code
 * page, as older hosts passed it). The nine's viapath_net_* forms keep the
 * nine's narrow names.
 *
 * No exception ever crosses this interface, and bad arguments give a status,
 * never a crash.
 *
 * Distances are exactly those of stp: the same float32 sums and ties.
 */
#ifndef VIAPATH_EXT_H
#define VIAPATH_EXT_H

#include <stdint.h>

#include "viapath.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes: 0 is success, every failure is negative. */
#define VIAPATH_OK 0
#define VIAPATH_E_ARGUMENT (-1)  /* a null pointer, a negative count, a bad mode */
#define VIAPATH_E_NO_NODE (-2)   /* a node id that is not in the network */
#define VIAPATH_E_MEMORY (-3)    /* out of memory; nothing changed */
#define VIAPATH_E_IO (-4)        /* a file could not be opened, read or written */
#define VIAPATH_E_CANCELLED (-5) /* a callback asked to stop; whole rows were delivered */
#define VIAPATH_E_NO_COORDS (-6) /* no node has coordinates */
#define VIAPATH_E_FORMAT (-7)    /* a file is not in the expected layout */
#define VIAPATH_E_BUSY (-8)   /* a call re-entered a network that a call on it is using */
#define VIAPATH_E_STALE (-9)  /* a hierarchy no longer matches its network */

/* ---- Network handles ---------------------------------------------------- */

typedef struct viapath_network viapath_network; /* opaque */

/* A new, empty network; NULL when out of memory. */
VIAPATH_API viapath_network* VIAPATH_CALL viapath_network_create(void);

/* Frees a network made by viapath_network_create and everything it holds.
 * NULL and the default network: nothing happens. No call may be using it;
 * one the library sees using it (destroy called from that call's callback)
 * keeps it, which leaks it rather than pull it from under that call. */
VIAPATH_API void VIAPATH_CALL viapath_network_destroy(viapath_network* net);

/* The network of the nine functions; the same handle every time, valid
 * until the library is unloaded. */
VIAPATH_API viapath_network* VIAPATH_CALL viapath_default_network(void);

/* Adds `count` links in one call, link i being InsLink(link_ids[i],
 * tails[i], heads[i], lengths[i], directions[i]): the network afterwards is
 * the one that these InsLink calls in this order would leave (the same
 * float32 lengths, ids, lists and ties), and the one ReadTopoFile of a file
 * of these records leaves, at the speed of the latter. Refused whole
 * (VIAPATH_E_ARGUMENT, nothing stored, viapath_last_error names the first
 * one) when any direction is not 1, -1 or 0, where InsLink refuses the link;
 * VIAPATH_E_MEMORY with nothing stored. A null array with count 0 is fine. */
VIAPATH_API int VIAPATH_CALL viapath_network_add_links(viapath_network* net,
                                                       const int32_t* link_ids,
                                                       const int32_t* tails, const int32_t* heads,
                                                       const double* lengths,
                                                       const int32_t* directions, int32_t count);

/* The nine functions on a network of the host's: the same arguments,
 * results and failure values as the functions of viapath.h. */
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_ins_link(viapath_network* net, int link_id,
                                                           int node_a, int node_b, double length,
                                                           int direction);
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_stp(viapath_network* net, int source_node);
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_stps(viapath_network* net, int node_a,
                                                       int node_b);
VIAPATH_API int VIAPATH_CALL viapath_net_pi(viapath_network* net, int node_id, int mode);
VIAPATH_API double VIAPATH_CALL viapath_net_pv(viapath_network* net, int node_id, int mode);
VIAPATH_API int VIAPATH_CALL viapath_net_link_id(viapath_network* net, int node_a, int node_b,
                                                 int direction);
VIAPATH_API int VIAPATH_CALL viapath_net_pos_to_id(viapath_network* net, double x, double y);
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_read_topo_file(viapath_network* net,
                                                                 const char* path);
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_save_stp_file(viapath_network* net,
                                                                const char* path, int mode);

/* ---- Calls on a network ------------------------------------------------- *
 * Each viapath_net_X(net, ...) below has a handle-less viapath_X(...) that is
 * viapath_net_X(viapath_default_network(), ...). */

/* The library's version, "MAJOR.MINOR.PATCH". */
VIAPATH_API const char* VIAPATH_CALL viapath_version(void);

/* A short English text for the last failure of an extended call on this
 * thread (the file name and the system's reason for VIAPATH_E_IO); "" after
 * a success. Valid until the next extended call on the same thread. */
VIAPATH_API const char* VIAPATH_CALL viapath_last_error(void);

/* 1 when the node id is in the network, 0 otherwise (a negative status
 * when the call fails). */
VIAPATH_API int VIAPATH_CALL viapath_net_has_node(viapath_network* net, int32_t node);
VIAPATH_API int VIAPATH_CALL viapath_has_node(int32_t node);

/* Not a failure: the node has no link to report (see viapath_tree_link). */
#define VIAPATH_NO_LINK 1

/* Not a failure: the caller's buffers are too small; *count holds the size needed. */
#define VIAPATH_MORE_ROOM 2

/* The link by which the last stp (over the forward graph) reached `node`:
 * the link the search relaxed, so among parallel links the one the route
 * travels, ties broken as the search breaks them. VIAPATH_OK with its id in
 * *link; VIAPATH_NO_LINK (*link untouched) for the source and for a node the
 * search did not reach; VIAPATH_E_NO_NODE for an unknown node. The answer
 * comes as a status beside the id because every 32-bit value is a link id a
 * host may use. */
VIAPATH_API int VIAPATH_CALL viapath_net_tree_link(viapath_network* net, int32_t node,
                                                   int32_t* link);
VIAPATH_API int VIAPATH_CALL viapath_tree_link(int32_t node, int32_t* link);

/* Called once per source row, in source order, on the calling thread:
 * `row` is the source's index in `sources`, `distances` its `target_count`
 * cells (valid only during the call). Return 0 to go on, anything else to
 * stop (the call then returns VIAPATH_E_CANCELLED). While it runs, the
 * matrix's own threads search the network: any call on that network from
 * the callback is refused (VIAPATH_E_BUSY; the nine: their failure value)
 * and the matrix goes on; calls on other networks are served. */
typedef int(VIAPATH_CALL* viapath_row_fn)(void* user, int32_t row, const float* distances);

/* Distances from every source to every target: cell [s][t] is what pv(t, 1)
 * gives after stp(sources[s]), as a float; +infinity where t is not reached.
 * Rows are computed on `threads` threads (0: the default, see
 * viapath_default_threads), each with its own search state, and delivered in
 * source order; at most a few rows per thread are held at once. Neither
 * changes the results of the host's last stp or stps.
 * VIAPATH_E_NO_NODE (nothing delivered) when any source or target is not in
 * the network. */
VIAPATH_API int VIAPATH_CALL viapath_net_matrix_rows(viapath_network* net,
                                                     const int32_t* sources, int32_t source_count,
                                                     const int32_t* targets, int32_t target_count,
                                                     int threads, viapath_row_fn on_row,
                                                     void* user);
VIAPATH_API int VIAPATH_CALL viapath_matrix_rows(const int32_t* sources, int32_t source_count,
                                                 const int32_t* targets, int32_t target_count,
                                                 int threads, viapath_row_fn on_row, void* user);

/* The same into `out` (source_count * target_count floats, row-major). */
VIAPATH_API int VIAPATH_CALL viapath_net_matrix(viapath_network* net, const int32_t* sources,
                                                int32_t source_count, const int32_t* targets,
                                                int32_t target_count, int threads, float* out);
VIAPATH_API int VIAPATH_CALL viapath_matrix(const int32_t* sources, int32_t source_count,
                                            const int32_t* targets, int32_t target_count,
                                            int threads, float* out);

/* How many threads a matrix or table export computes on when asked for 0:
 * VIAPATH_THREADS when it holds a positive decimal count, else every core the
 * process may run on (affinity mask, cgroup quota) but one, which hands the
 * rows over (all of them on one or two). The table export may take fewer:
 * no more than it has rows, nor than their memory allows (docs/api.md,
 * "Threads"). Read at each call. */
VIAPATH_API int VIAPATH_CALL viapath_default_threads(void);

/* Every node whose stp distance from `source` is at most `limit`, nearest
 * first: in the order stp settles them (by distance, and among equal
 * distances in the order they got it), the source first. Entry i is node
 * nodes[i] at distances[i] (what pv(nodes[i], 1) gives after stp(source), as
 * a float), reached from predecessors[i] (what pi(nodes[i], 1) gives: the
 * source itself for the source) by the link links[i] (the one
 * viapath_tree_link would name; 0 for the source). The search stops at the
 * limit: it settles the nodes it returns and one beyond, so a small radius
 * costs little in a large network. It leaves the host's last stp and stps as
 * they were, and runs beside other queries as a matrix does.
 *
 * `capacity` is the room in each array; any of the four may be null (not
 * written). *count gets how many nodes lie within the limit; when they are
 * more than `capacity`, the first `capacity` of them (the nearest) are
 * written and the call returns VIAPATH_MORE_ROOM (capacity 0 asks for the
 * count alone). A limit of +infinity gives every node stp reaches, 0 the
 * source and the nodes at distance 0 from it. VIAPATH_E_ARGUMENT for a
 * negative or NaN limit, a negative capacity or a null count;
 * VIAPATH_E_NO_NODE for a source that is not in the network. */
VIAPATH_API int VIAPATH_CALL viapath_net_within(viapath_network* net, int32_t source, double limit,
                                               int32_t* nodes, float* distances,
                                               int32_t* predecessors, int32_t* links,
                                               int32_t capacity, int32_t* count);
VIAPATH_API int VIAPATH_CALL viapath_within(int32_t source, double limit, int32_t* nodes,
                                           float* distances, int32_t* predecessors,
                                           int32_t* links, int32_t capacity, int32_t* count);

/* Called after each row of the table export with the rows written so far and
 * the total; return 0 to go on, anything else to stop after whole rows. As
 * with viapath_row_fn, calls on the exported network from it are refused
 * (VIAPATH_E_BUSY) while the export's worker uses the network. */
typedef int(VIAPATH_CALL* viapath_progress_fn)(void* user, int32_t rows_done, int32_t rows_total);

/* SaveStpFile's table (the same bytes, mode 0 predecessors, 1 distances)
 * without the dialog: progress through the callback (may be null).
 * VIAPATH_OK when the whole table was written, VIAPATH_E_CANCELLED when the
 * callback stopped it (whole rows stay in the file), VIAPATH_E_IO with the
 * reason in viapath_last_error when the file could not be written. */
VIAPATH_API int VIAPATH_CALL viapath_net_save_table(viapath_network* net, const char* path,
                                                    int mode, int threads,
                                                    viapath_progress_fn progress, void* user);
VIAPATH_API int VIAPATH_CALL viapath_save_table(const char* path, int mode, int threads,
                                                viapath_progress_fn progress, void* user);

/* Node coordinates, for snapping. Kinds: planar (projected x, y; distances
 * in the coordinates' own unit) or longitude/latitude in degrees (distances
 * in metres on a sphere of radius 6,371,008.8 m, great-circle). */
#define VIAPATH_COORDS_PLANAR 0
#define VIAPATH_COORDS_LONLAT 1

/* Sets the coordinates of `count` nodes (replacing earlier ones of the same
 * ids) and the kind of all coordinates. Ids need not be in the network yet.
 * Each network has coordinates of its own. */
VIAPATH_API int VIAPATH_CALL viapath_net_set_coords(viapath_network* net, const int32_t* nodes,
                                                    const double* x, const double* y,
                                                    int32_t count, int kind);
VIAPATH_API int VIAPATH_CALL viapath_set_coords(const int32_t* nodes, const double* x,
                                                const double* y, int32_t count, int kind);

/* Reads a coordinates file (layout in docs/formats.md) as viapath_set_coords. */
VIAPATH_API int VIAPATH_CALL viapath_net_load_coords(viapath_network* net, const char* path);
VIAPATH_API int VIAPATH_CALL viapath_load_coords(const char* path);

/* The coordinates of one node: VIAPATH_OK, or VIAPATH_E_NO_NODE when it has none. */
VIAPATH_API int VIAPATH_CALL viapath_net_node_coords(viapath_network* net, int32_t node,
                                                     double* x, double* y);
VIAPATH_API int VIAPATH_CALL viapath_node_coords(int32_t node, double* x, double* y);

/* The node with coordinates nearest to (x, y) by the coordinates' kind (ties:
 * the smaller id), and its distance. Only nodes in the network are answers
 * (coordinates may name others). VIAPATH_E_NO_COORDS when none has any. */
VIAPATH_API int VIAPATH_CALL viapath_net_nearest_node(viapath_network* net, double x, double y,
                                                      int32_t* node, double* distance);
VIAPATH_API int VIAPATH_CALL viapath_nearest_node(double x, double y, int32_t* node,
                                                  double* distance);

/* What viapath_read_topology saw of a topology file. The caller sets `size`
 * to sizeof(viapath_topology_report) before the call; later versions only
 * append fields, so a host built with an older header gets the fields it
 * knows and a newer host's extra fields are set to 0 by an older library.
 * 72 bytes in this version, the same layout on every platform (no padding). */
typedef struct viapath_topology_report {
    uint32_t size;            /* set by the caller; never changed by the library */
    int32_t header_complete;  /* 1 when the whole 8-byte header is there */
    int32_t header_nodes;     /* the header's node count, as written (nothing uses it) */
    int32_t header_links;     /* the header's link count; 0 or below promises no record */
    int64_t records;          /* complete records present, at most the promised ones */
    int64_t links_stored;     /* records handed to the network (those with a good direction) */
    int64_t bad_direction;    /* records left out: a direction other than 1, -1 and 0 */
    int64_t missing_records;  /* promised records that are not complete in the file */
    uint64_t trailing_bytes;  /* bytes after the promised records, never read */
    int32_t trailing_known;   /* 0 from a stream that cannot tell its size (a pipe): trailing_bytes 0 */
    int32_t partial_bytes;    /* bytes of the header or of the record that is cut short */
    int64_t network_nodes;    /* nodes in the network after the call, earlier loads included */
} viapath_topology_report;

/* The smallest `size` accepted: this first layout. */
#define VIAPATH_TOPOLOGY_REPORT_MIN_SIZE 72

/* Loads a topology file exactly as ReadTopoFile does (the same reader, the
 * same network afterwards) and fills `report` (may be null), but shows no
 * notice: VIAPATH_OK once the records are processed (bad directions and
 * trailing bytes included, they are counted); VIAPATH_E_IO when the file
 * cannot be opened or read (a directory), with the system's reason in
 * viapath_last_error; VIAPATH_E_FORMAT when it is cut short in its header or
 * in its records (viapath_last_error says which; the records are then not
 * examined, so bad_direction and links_stored are 0); VIAPATH_E_MEMORY; and
 * VIAPATH_E_ARGUMENT for a null path or a `size` below the minimum (nothing
 * read). On every failure the network is as it was. */
VIAPATH_API int VIAPATH_CALL viapath_net_read_topology(viapath_network* net, const char* path,
                                                       viapath_topology_report* report);
VIAPATH_API int VIAPATH_CALL viapath_read_topology(const char* path, viapath_topology_report* report);

/* ---- Contraction hierarchies ---------------------------------------------
 * A hierarchy is prepared once from a network (seconds for a city) and then
 * answers point-to-point distances and routes in microseconds and matrices
 * hundreds of times faster than viapath_matrix. Its distances are EXACT: the
 * shortest sums of the stored float32 lengths, without rounding (64-bit
 * fixed point), returned as double. They equal stp's whenever stp's own
 * float32 sums are exact (viapath_hierarchy_matches_stp); otherwise stp's
 * sums may lie a few ulps away. Unusable links, one-way links, self-loops
 * and parallel links count exactly as in stp. Among equally short routes the
 * route returned is a shortest one, not necessarily stp's.
 *
 * Any number of threads may query one hierarchy at once (each call takes a
 * query state of its own). Once its network changes (an insertion, a load),
 * every call on the hierarchy returns VIAPATH_E_STALE: build or load it
 * again. Destroy hierarchies before their network. */

typedef struct viapath_hierarchy viapath_hierarchy; /* opaque */

/* Builds a hierarchy of the network on `threads` threads (0: the default,
 * see viapath_default_threads). `progress` (may be null) is called on the
 * calling thread after each round with the nodes contracted so far and all
 * of them; nonzero stops the build (VIAPATH_E_CANCELLED). VIAPATH_E_ARGUMENT
 * when the lengths span too many orders of magnitude for exact 64-bit sums
 * (more than about 2^61 between the smallest unit and the longest route).
 * *out is NULL after any failure. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_build(viapath_network* net, int threads,
                                                     viapath_progress_fn progress, void* user,
                                                     viapath_hierarchy** out);

/* Frees a hierarchy; NULL: nothing happens. No call may be using it. */
VIAPATH_API void VIAPATH_CALL viapath_hierarchy_destroy(viapath_hierarchy* h);

/* Writes the hierarchy to a file (layout in docs/formats.md) with a
 * fingerprint of the network's links. VIAPATH_E_IO with the reason. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_save(const viapath_hierarchy* h, const char* path);

/* Reads a hierarchy file for `net`: VIAPATH_E_STALE when it was built for
 * another network (or for this one before a change), VIAPATH_E_FORMAT when
 * it is not a hierarchy file or is damaged, VIAPATH_E_IO when it cannot be
 * read; the reason in viapath_last_error. *out is NULL after any failure. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_load(viapath_network* net, const char* path,
                                                    viapath_hierarchy** out);

/* The shortest distance from `from` to `to` in *distance (+infinity when
 * not reached, 0 from a node to itself). VIAPATH_E_NO_NODE for an unknown node. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_distance(viapath_hierarchy* h, int32_t from,
                                                        int32_t to, double* distance);

/* A shortest route: *count nodes from `from` to `to` into nodes[] and the
 * *count - 1 links between them into links[] (link i leads from nodes[i] to
 * nodes[i+1]); *count 0 when `to` is not reached, 1 from a node to itself.
 * `capacity` is the room in nodes[] (links[] needs one less); when the
 * route is longer, nothing is written, *count says how much room it needs
 * and the call returns VIAPATH_MORE_ROOM (capacity 0 with NULL buffers asks
 * for the size). `distance` (may be null) gets the distance. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_route(viapath_hierarchy* h, int32_t from,
                                                     int32_t to, double* distance,
                                                     int32_t* nodes, int32_t* links,
                                                     int32_t capacity, int32_t* count);

/* The distance from `from` at each of the *count nodes of the route that
 * viapath_hierarchy_route gives for the same pair, into distances[] (0
 * first, the route's distance last), with the same size protocol. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_route_distances(viapath_hierarchy* h,
                                                               int32_t from, int32_t to,
                                                               double* distances,
                                                               int32_t capacity, int32_t* count);

/* Distances from one source to `target_count` targets into out[] (doubles,
 * +infinity where not reached). */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_one_to_many(viapath_hierarchy* h, int32_t source,
                                                           const int32_t* targets,
                                                           int32_t target_count, double* out);

/* A distance matrix into out[] (source_count * target_count doubles,
 * row-major, +infinity where not reached) on `threads` threads (0: the
 * default). VIAPATH_E_NO_NODE (nothing written) for any unknown node. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_matrix(viapath_hierarchy* h,
                                                      const int32_t* sources,
                                                      int32_t source_count,
                                                      const int32_t* targets,
                                                      int32_t target_count, int threads,
                                                      double* out);

/* 1 when stp's float32 distances on this network are exact and so equal the
 * hierarchy's bit for bit (every usable length a whole number and every
 * shortest distance below 2^24, by a bound the build computes), 0 when they
 * may differ; VIAPATH_E_STALE after a change. */
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_matches_stp(const viapath_hierarchy* h);

#ifdef __cplusplus
}
#endif

#endif /* VIAPATH_EXT_H */
