/* ESP seen around ordinary compiled calls through the typed pointers. This
 * file is compiled with a frame pointer and a fixed outgoing-argument area,
 * so ESP stays constant in a function body unless a callee moves it. */
#ifndef VIAPATH_WINE_TYPED_CALL_LOOP_H
#define VIAPATH_WINE_TYPED_CALL_LOOP_H

#include "library.h"

/* Calls InsLink, stp, stps, pi, pv, LinkID and PosToID `rounds` times each;
 * returns how far ESP moved over all of them (0 for cdecl callees) and the
 * sum of the results in *checksum so that no call can be optimised away. */
int espDriftOfTypedCalls(const Library *lib, int rounds, double *checksum);

/* One call of fn, which takes (int, int, int, double, int), through a cdecl
 * pointer; returns how far ESP moved. Used with a callee that removes its own
 * arguments, to show that the measurement above would notice one. */
int espDriftOfOneCall(InsLinkFn fn);

#endif
