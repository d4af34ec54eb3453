// Rows computed on helper threads and handed over in row order on the
// calling thread: the table export's rows and the matrix's.
//
// Each helper owns a Worker (its own search state) and fills slots of a ring;
// row r goes into slot r % slots, so a helper waits until row r - slots has
// been delivered before it writes there, and at most `slots` rows are in
// flight. The Worker needs `void compute(std::size_t row, Cell* out)`.
// The sink needs `bool stopRequested()` (asked before each row),
// `bool writeRow(const Cell*, std::size_t cells)` (false: a failure) and
// `void rowWritten(std::size_t rowNumber)` (counted from 1, after the row's
// slot is free again).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "jobs/rows_outcome.h"

namespace viapath {

template <class Worker, class Cell>
class OrderedRows {
public:
    OrderedRows(std::size_t rows, std::size_t cellsPerRow, std::size_t slotCount)
        : rows_(rows), slots_(slotCount) {
        for (Slot& s : slots_) s.cells.resize(cellsPerRow);
    }
    ~OrderedRows() { finish(); }
    OrderedRows(const OrderedRows&) = delete;
    OrderedRows& operator=(const OrderedRows&) = delete;

    // Starts up to `helpers` threads, each with the Worker that makeWorker()
    // returns (a std::unique_ptr); returns how many run. Memory or thread
    // failures just mean fewer helpers.
    template <class MakeWorker>
    unsigned start(unsigned helpers, MakeWorker makeWorker) {
        try {
            workers_.reserve(helpers);
            threads_.reserve(helpers);
        } catch (...) {
            return 0;
        }
        for (unsigned t = 0; t < helpers; ++t) {
            try {
                workers_.push_back(makeWorker());
                Worker* own = workers_.back().get();
                threads_.emplace_back([this, own] { compute(*own); });
            } catch (...) {
                if (workers_.size() > threads_.size()) workers_.pop_back();
                break;
            }
        }
        return static_cast<unsigned>(threads_.size());
    }

    template <class Sink>
    RowsOutcome deliver(Sink& sink) {
        for (std::size_t r = 0; r < rows_; ++r) {
            if (sink.stopRequested()) return RowsOutcome::kStopped;
            Slot& slot = slots_[r % slots_.size()];
            {
                std::unique_lock<std::mutex> lock(mutex_);
                readyCv_.wait(lock, [&] { return slot.ready; });
            }
            if (!sink.writeRow(slot.cells.data(), slot.cells.size())) return RowsOutcome::kFailed;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slot.ready = false;
                delivered_ = r + 1;
            }
            slot.freed.notify_all();
            sink.rowWritten(r + 1);
        }
        return RowsOutcome::kComplete;
    }

    // Stops and joins the helpers; the workers stay for the caller.
    void finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        for (Slot& s : slots_) s.freed.notify_all();
        for (std::thread& t : threads_) t.join();
        threads_.clear();
    }

    std::size_t delivered() const { return delivered_; }
    bool hasWorker() const { return !workers_.empty(); }
    Worker& firstWorker() { return *workers_.front(); }

private:
    struct Slot {
        std::vector<Cell> cells;
        bool ready = false;
        // Its row was delivered, or stop: wakes only the helper whose next
        // row goes here, not every helper waiting for room.
        std::condition_variable freed;
    };

    void compute(Worker& w) {
        for (;;) {
            std::size_t r;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                if (stop_ || next_ >= rows_) return;
                r = next_++;
                slots_[r % slots_.size()].freed.wait(
                    lock, [&] { return stop_ || r < delivered_ + slots_.size(); });
                if (stop_) return;
            }
            Slot& slot = slots_[r % slots_.size()];
            w.compute(r, slot.cells.data());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                slot.ready = true;
            }
            readyCv_.notify_one();
        }
    }

    const std::size_t rows_;
    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable readyCv_;  // a slot became ready
    std::size_t next_ = 0;             // next row to compute
    std::size_t delivered_ = 0;        // rows handed to the sink
    bool stop_ = false;
};

}  // namespace viapath
