// Allocation faults for the tests: this module replaces the global operator
// new (all its forms) with one that can be told to make its k-th allocation
// from now on, and every one after it, throw std::bad_alloc, as when memory is
// exhausted. It is off unless a test arms it, so the other tests of the binary
// only pay for two relaxed atomic operations per allocation.
#pragma once

#include <cstddef>

namespace viapath::alloc_faults {

// Makes every allocation after `k` successful ones fail, on any thread,
// until disarmed; restarts count().
void arm(long k);

// Disarms; true when the armed failure happened. Restarts count().
bool disarm();

// Allocations made (or refused) since the last arm() or disarm().
long count();

// Calls `observer` with the size of every allocation from now on (nullptr:
// no more); it acts at the moment a given buffer is taken and must not
// allocate itself.
void observe(void (*observer)(std::size_t));

}  // namespace viapath::alloc_faults
