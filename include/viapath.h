/*
 * viapath: shortest paths and via-node ranking on one in-memory link network.
 *
 * A host loads the library and calls these nine functions. There is one
 * network per process; no function takes a handle. Call them one at a time,
 * from one thread at a time, never re-entrantly and never while a table export
 * is running.
 *
 * Calling convention: cdecl (the caller removes the arguments) on every
 * platform; on 32-bit Windows integers and pointers take 4 bytes and doubles
 * 8 bytes on the stack, and `pv` returns its double in st(0) as every cdecl
 * function does. Boolean results are ONE byte (1 true, 0 false): read only that
 * byte, never a 32-bit register or int.
 *
 * Ordinals in viapath.dll: InsLink 1, stp 2, stps 3, pi 4, pv 5, LinkID 6,
 * PosToID 7, ReadTopoFile 8, SaveStpFile 9.
 *
 * Lengths arrive as doubles and are stored, summed and compared as 32-bit
 * floats. A node that a search did not reach has the distance
 * VIAPATH_UNREACHED (1e38f, about 9.9999997e37) and no predecessor.
 *
 * Nothing a host passes can crash the library: no C++ exception ever leaves
 * one of these functions. When memory runs out the function reports the
 * failure value noted below and the network stays as it was.
 *
 * The search keeps no fixed queue records that a loader notification would
 * prepare: thread attach and detach change nothing, also while a search runs
 * on another thread.
 */
#ifndef VIAPATH_H
#define VIAPATH_H

/* The version of this header and of the library built with it. The build
 * refuses to configure when these differ from the version it is given. */
#define VIAPATH_VERSION_MAJOR 0
#define VIAPATH_VERSION_MINOR 2
#define VIAPATH_VERSION_PATCH 0
#define VIAPATH_VERSION_STRING "0.2.0"

#if defined(_WIN32)
#define VIAPATH_CALL __cdecl
#if defined(VIAPATH_BUILDING)
#define VIAPATH_API
#else
#define VIAPATH_API __declspec(dllimport)
#endif
#else
#define VIAPATH_CALL
#if defined(VIAPATH_BUILDING)
#define VIAPATH_API __attribute__((visibility("default")))
#else
#define VIAPATH_API
#endif
#endif

/* One byte: 1 is true, 0 is false. */
typedef unsigned char viapath_bool;

/* The distance of a node that the last search did not reach: 1e38 as a float
 * (bit pattern 0x7E967699). A double from pv compares with it exactly:
 * pv(n, 1) == VIAPATH_UNREACHED, never pv(n, 1) < 1e38 (the double 1e38 lies
 * above it, so that test holds for unreached nodes too). */
#define VIAPATH_UNREACHED 1e38f

/* Link directions, for InsLink and LinkID (LinkID takes the first two). */
#define VIAPATH_FORWARD 1    /* from nodeA to nodeB */
#define VIAPATH_BACKWARD (-1) /* from nodeB to nodeA */
#define VIAPATH_BOTH_WAYS 0  /* both ways (InsLink only) */

/* The results pi and pv read: their mode argument. */
#define VIAPATH_FORWARD_SEARCH 1   /* the last forward search (stp, or stps from nodeA) */
#define VIAPATH_REVERSE_SEARCH (-1) /* the backward search of the last stps, toward nodeB */
#define VIAPATH_VIA_LIST 0         /* the via list of the last stps */

/* The tables SaveStpFile writes: its mode argument. */
#define VIAPATH_PREDECESSORS 0 /* int32 cells: the predecessor ids */
#define VIAPATH_DISTANCES 1    /* double cells: the distances */

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Adds a link. direction 1: from nodeA to nodeB; -1: from nodeB to nodeA;
 * 0: both ways. Any 32-bit ids are accepted (0 and negatives too) and become
 * nodes; duplicates and self-loops are stored as given.
 * Returns 0 for any other direction (nothing is created), and 0 when memory
 * for the link cannot be obtained (nothing is stored: never half a link).
 * Lengths: stored as the nearest float (beyond the float range: an infinity
 * of the same sign). A negative or NaN length is stored and found by LinkID,
 * but no search ever uses such a link, as none uses an infinite one.
 */
VIAPATH_API viapath_bool VIAPATH_CALL InsLink(int linkId, int nodeA, int nodeB,
                                              double length, int direction);

/*
 * Shortest-path tree from sourceNode over the links in their travel direction;
 * read the results with pi(n, 1) and pv(n, 1). Among equally short routes the
 * first one found stays. A sum that exceeds 1e38f never becomes a distance.
 * Returns 0 when sourceNode is not in the network. The search's working
 * memory is taken by the InsLink or ReadTopoFile that stored the links (the
 * call that fails when it cannot be had), so a search of a node that exists
 * does not fail for memory.
 */
VIAPATH_API viapath_bool VIAPATH_CALL stp(int sourceNode);

/*
 * Via-node ranking from nodeA to nodeB: searches forward from nodeA and
 * backward from nodeB, lists every node on a route from nodeA to nodeB (that
 * does not turn straight back) with the length of the shortest such route,
 * ascending (equal totals by ascending id), then drops as many front entries
 * as the shortest route has links. Dropping more entries than the list holds
 * leaves it empty and usable.
 * Returns 0 when nodeA is absent (nothing changes), when nodeB is absent (the
 * forward search from nodeA has run, the list and the reverse results are
 * unchanged). Like stp it does not fail for memory once the links are stored.
 */
VIAPATH_API viapath_bool VIAPATH_CALL stps(int nodeA, int nodeB);

/*
 * Integer results.
 *   pi(n, 1)  predecessor of node n after the last forward search (n itself
 *             for the source), -1 unreached, -2 no node n.
 *   pi(n, -1) successor of node n toward the end node of the last stps
 *             (n itself for that end node), -1 unreached, -2 no node n.
 *   pi(n, 0)  1-based position of node n in the via list, -1 not listed,
 *             -2 no node n.
 *   pi(n, m)  other m: -2.
 *   pi(0, 0)  number of via list entries.
 *   pi(0, k)  k >= 1: node id of the k-th entry, -1 past the end.
 *   pi(0, k)  k < 0: -2.
 * Node id 0 always selects the list forms, so node 0 itself cannot be asked
 * about. The reserved answers are ordinary ids too: in a network with nodes
 * -1 or -2, tell "no node" and "unreached" from those ids with pv(n, 1)
 * (-1.0 for no node, 1e38f for unreached).
 */
VIAPATH_API int VIAPATH_CALL pi(int nodeId, int mode);

/*
 * Floating results (every one a float widened to double but mode 0's sum).
 *   pv(n, 1)  distance of node n after the last forward search.
 *   pv(n, -1) distance of node n to the end node of the last stps.
 *   pv(n, 0)  sum of both, added in double precision.
 *   pv(0, 0)  total of the last (largest) via list entry.
 *   pv(0, k)  k >= 1: total of the k-th entry (k = 1 included: the first
 *             entry's total).
 * Every request without an answer (no such node, other modes, empty list,
 * position past the end) gives -1.0.
 */
VIAPATH_API double VIAPATH_CALL pv(int nodeId, int mode);

/*
 * Id of the newest link on which one can travel from nodeA to nodeB
 * (direction 1), or that arrives at nodeA from nodeB (direction -1).
 * -1 when there is none, when nodeA is absent, or for any other direction
 * (a link whose own id is -1 reads the same).
 */
VIAPATH_API int VIAPATH_CALL LinkID(int nodeA, int nodeB, int direction);

/*
 * Id of the coordinate pair (x, y): 1 for the first pair seen, then 2, 3, ...;
 * a known pair keeps its id. Exact comparison; -0.0 equals 0.0; every NaN is
 * one and the same value, ordered after every number.
 * Returns -1 (and registers nothing) when memory for a new pair cannot be
 * obtained or when all 2147483647 ids have been handed out.
 */
VIAPATH_API int VIAPATH_CALL PosToID(double x, double y);

/*
 * Adds every link of a topology file (8-byte header: node count, link count;
 * then 24-byte little-endian records: linkId, nodeA, nodeB, length as a
 * double, direction). Records with a bad direction are skipped.
 * Returns 0 when the file cannot be opened or is a directory (after the
 * notice "No such file!"), when it is shorter than its header and link count
 * say, or when memory for it (and for the searches of the network it leaves)
 * runs out; in those cases nothing of it is loaded.
 */
VIAPATH_API viapath_bool VIAPATH_CALL ReadTopoFile(const char *path);

/*
 * Writes the table of shortest-path results from every node to every node,
 * rows and columns in ascending node id, behind a progress dialog with a
 * Cancel / OK button. mode (low 16 bits): 0 predecessor ids (int32 cells),
 * 1 distances (double cells), anything else an empty file.
 * Returns 1 only when the whole table was written and the user pressed OK;
 * 0 after Cancel (the file then holds whole rows: those finished before the
 * press and the one running at it), and 0 when the file cannot be created or
 * written completely (full disk, a directory, a read-only place), when the
 * dialog cannot be shown (the host must have registered the common controls'
 * progress bar class), or when memory runs out. A file that cannot be
 * created or written ends the export by itself (no press needed); a pipe
 * whose reader has gone never raises SIGPIPE in the host. Returns only when
 * no thread of the export runs any more (on Windows the rows are written by
 * a worker thread while the dialog runs; elsewhere by the calling thread).
 * Threads: the rows are computed on every core the process may run on but
 * one, or on VIAPATH_THREADS of them (a positive decimal count; 1 computes
 * every row on the thread that writes them); the rule is in docs/api.md,
 * "Threads". Each takes about 23 bytes per arc and 8 per node (fewer threads
 * in a 32-bit process, whose helpers share at most 256 MiB).
 */
VIAPATH_API viapath_bool VIAPATH_CALL SaveStpFile(const char *path, int mode);

#ifdef __cplusplus
}
#endif

#endif /* VIAPATH_H */
