/*
 * Answers the pairs of a file one by one and writes the results in input order, either on the
 * calling thread or on several. In the threaded run, workers take line numbers from a shared
 * Dispatch, compute an Outcome and give it back, while the calling thread waits for the outcomes
 * in ascending order and does the writing. A Failure belongs to its line and is counted; another
 * exception on a worker ends the whole run by being rethrown in the writer. The exit code follows
 * from the number of failed lines.
 */
#include "queries/batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "outputs/native_file.h"
#include "outputs/terminal_view.h"

namespace tool {
namespace {

void reportFailure(const std::string& command, const std::string& pairsPath, const PairLine& p,
                   const Failure& f) {
    std::fprintf(stderr, "viapath %s: %s line %lld: %s\n", command.c_str(), pairsPath.c_str(),
                 static_cast<long long>(p.line), f.message.c_str());
}

int summary(const std::string& command, std::int64_t failures, std::size_t pairs) {
    if (failures > 0)
        std::fprintf(stderr, "viapath %s: %lld of %zu pairs failed (see the lines above)\n",
                     command.c_str(), static_cast<long long>(failures), pairs);
    return failures > 0 ? kSomeFailed : kOk;
}

// One line's outcome, kept until the lines before it are written.
struct Outcome {
    bool ready = false;
    bool failed = false;
    Failure failure{kOk, ""};
    std::string text;
};

// The bar on standard error, redrawn at most five times a second; cleared
// before a failure note so that the note stands on a line of its own.
class PairsProgress {
public:
    PairsProgress(bool draw, std::size_t total) : draw_(draw), total_(total) {}
    void advance(std::size_t done) {
        if (!draw_) return;
        const auto now = std::chrono::steady_clock::now();
        // The last pair skips the time limit, so the bar ends on 100%.
        if (done < total_ && now - drawn_ < std::chrono::milliseconds(200)) return;
        drawn_ = now;
        const int percent = total_ > 0 ? static_cast<int>(100.0 * done / total_) : 100;
        const double seconds = std::chrono::duration<double>(now - start_).count();
        std::fprintf(stderr, "\r[%s] %3d%%  %zu of %zu pairs  %.0f pairs/s  ",
                     progressBar(percent).c_str(), percent, done, total_,
                     seconds > 0 ? done / seconds : 0.0);
        shown_ = true;
    }
    void clear() {
        // Returns to the line start and erases to its end; shown_ goes false so that end() adds no
        // newline unless a later advance() draws again.
        if (shown_) std::fputs("\r\x1b[K", stderr);
        shown_ = false;
    }
    void end() {
        if (shown_) std::fputs("\n", stderr);
        shown_ = false;
    }

private:
    const bool draw_;
    const std::size_t total_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now(),
                                          drawn_ = start_;
};

// Only a Failure becomes a failed outcome. Another exception, also one thrown by answers.failed,
// leaves this function: on a worker it reaches Dispatch::fault, on the single thread it goes to
// the caller.
Outcome answerLine(const BatchAnswers& answers, const PairLine& p, unsigned worker) {
    Outcome o;
    try {
        // A line that could not be parsed is thrown as a Failure too, so it takes the same path as
        // a pair that could not be answered.
        if (!p.error.empty()) fail(kUsage, p.error);
        o.text = answers.answer(p, worker);
    } catch (const Failure& f) {
        o.failed = true;
        o.failure = f;
        o.text = answers.failed(p, f);
    }
    o.ready = true;
    return o;
}

// Lines handed out to the workers in order; a worker runs at most `window`
// lines ahead of the writer, so that finished lines never pile up.
class Dispatch {
public:
    Dispatch(std::size_t count, std::size_t window) : outcomes_(count), window_(window) {}

    // The next line for a worker, or false when none is left (or it stopped).
    bool take(std::size_t& line) {
        std::unique_lock<std::mutex> hold(lock_);
        room_.wait(hold, [&] { return stopped_ || next_ < written_ + window_; });
        if (stopped_ || next_ >= outcomes_.size()) return false;
        line = next_++;
        return true;
    }
    void give(std::size_t line, Outcome o) {
        std::lock_guard<std::mutex> hold(lock_);
        outcomes_[line] = std::move(o);
        ready_.notify_all();
    }
    // The outcome of `line` once it is there; its room is freed.
    Outcome wait(std::size_t line) {
        std::unique_lock<std::mutex> hold(lock_);
        ready_.wait(hold, [&] { return outcomes_[line].ready || error_ != nullptr; });
        // A fault wins even when this line's outcome is ready, so the writer stops at its next
        // wait.
        if (error_ != nullptr) std::rethrow_exception(error_);
        Outcome o = std::move(outcomes_[line]);
        // Drops the stored outcome, so memory is held for lines inside the window and not for the
        // whole file.
        outcomes_[line] = Outcome{};
        // Relies on the writer asking for the lines in ascending order, once each: written_ moves
        // the window forward, and a second wait for the same line would find ready false and
        // block.
        written_ = line + 1;
        room_.notify_all();
        return o;
    }
    // Keeps the first error of several. Both conditions are notified because the writer may be
    // waiting for an outcome and other workers for room.
    void fault(std::exception_ptr e) {
        std::lock_guard<std::mutex> hold(lock_);
        if (error_ == nullptr) error_ = e;
        stopped_ = true;
        ready_.notify_all();
        room_.notify_all();
    }
    void stop() {
        std::lock_guard<std::mutex> hold(lock_);
        stopped_ = true;
        room_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable ready_, room_;
    // One slot per line, sized at construction; lock_ guards the slots and the counters below.
    std::vector<Outcome> outcomes_;
    const std::size_t window_;
    // next_ is the first line not yet handed out, written_ the number of lines the writer has
    // taken.
    std::size_t next_ = 0, written_ = 0;
    bool stopped_ = false;
    std::exception_ptr error_;
};

// Stops and joins the workers however the writer leaves.
class Workers {
public:
    explicit Workers(Dispatch& d) : dispatch_(d) {}
    ~Workers() {
        // Must come before the joins: a worker waiting for room would otherwise sleep forever once
        // the writer has left early, for example by an exception.
        dispatch_.stop();
        for (std::thread& t : threads_) t.join();
    }
    // The threads keep references to answers and pairs, so both must outlive this object; w is
    // copied because the loop changes it.
    void start(unsigned count, const BatchAnswers& answers, const std::vector<PairLine>& pairs) {
        for (unsigned w = 0; w < count; ++w)
            threads_.emplace_back([this, w, &answers, &pairs] {
                try {
                    std::size_t line;
                    while (dispatch_.take(line))
                        dispatch_.give(line, answerLine(answers, pairs[line], w));
                } catch (...) {
                    // An exception that left the thread function would end the process, so it is
                    // carried over to the writer instead.
                    dispatch_.fault(std::current_exception());
                }
            });
    }

private:
    Dispatch& dispatch_;
    std::vector<std::thread> threads_;
};

}  // namespace

int runBatch(const std::string& command, const std::string& pairsPath, const std::string& head,
             const std::function<void(const PairLine&)>& answer,
             const std::function<void(const PairLine&, const Failure&)>& failed) {
    const std::vector<PairLine> pairs = readPairs(pairsPath);
    std::fputs(head.c_str(), stdout);
    std::int64_t failures = 0;
    for (const PairLine& p : pairs) {
        try {
            if (!p.error.empty()) fail(kUsage, p.error);
            answer(p);
        } catch (const Failure& f) {
            // The failure is counted and noted before failed() runs, and the loop then goes on
            // with the next line.
            ++failures;
            reportFailure(command, pairsPath, p, f);
            failed(p, f);
        }
    }
    return summary(command, failures, pairs.size());
}

int runBatchOnThreads(const std::string& command, const std::string& pairsPath,
                      const std::string& head, unsigned threads, const BatchAnswers& answers,
                      const std::function<unsigned(std::size_t pairs)>& usable) {
    const std::vector<PairLine> pairs = readPairs(pairsPath);
    std::fputs(head.c_str(), stdout);
    unsigned count = std::max(1u, threads);
    // usable can lower the thread count but not raise it, and the result is at least 1: with 8
    // threads asked, an answer of 3 gives 3, 20 gives 8 and 0 gives 1.
    if (usable) count = std::max(1u, std::min(count, usable(pairs.size())));
    PairsProgress progress(stderrIsTerminal(), pairs.size());
    // On one thread each line is answered and written in turn: nothing is kept.
    Dispatch dispatch(count > 1 ? pairs.size() : 0, 64 * static_cast<std::size_t>(count));
    // Declared after dispatch and pairs, so it is destroyed first and the threads are joined while
    // both still exist.
    Workers workers(dispatch);
    if (count > 1) workers.start(count, answers, pairs);
    std::int64_t failures = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const Outcome o = count > 1 ? dispatch.wait(i) : answerLine(answers, pairs[i], 0);
        if (o.failed) {
            ++failures;
            progress.clear();
            reportFailure(command, pairsPath, pairs[i], o.failure);
        }
        // For a failed line this is the text from answers.failed, so it keeps its place in the
        // output.
        std::fputs(o.text.c_str(), stdout);
        progress.advance(i + 1);
    }
    progress.end();
    return summary(command, failures, pairs.size());
}

// Inner quotes are doubled: a"b becomes "a""b", while plain text comes back unchanged.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace tool
