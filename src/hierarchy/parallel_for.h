// Runs a loop's iterations on a few threads: the calling thread and
// `threads - 1` helpers that take chunks of the index range until it is used
// up. The body must not throw; iterations must be independent.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace viapath {

// body(index, worker) for every index in [0, count); worker in [0, threads)
// names the thread, for scratch kept per thread.
template <class Body>
void parallelFor(std::size_t count, unsigned threads, std::size_t chunk, Body body) {
    threads = static_cast<unsigned>(std::max<std::size_t>(
        1, std::min<std::size_t>(threads, (count + chunk - 1) / std::max<std::size_t>(chunk, 1))));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) body(i, 0u);
        return;
    }
    std::atomic<std::size_t> next{0};
    auto work = [&](unsigned worker) {
        for (;;) {
            const std::size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
            if (begin >= count) return;
            const std::size_t end = std::min(count, begin + chunk);
            for (std::size_t i = begin; i < end; ++i) body(i, worker);
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    try {
        for (unsigned w = 1; w < threads; ++w) helpers.emplace_back(work, w);
    } catch (...) {
        // No thread to spare: the threads that did start and this one do it all.
    }
    work(0u);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace viapath
