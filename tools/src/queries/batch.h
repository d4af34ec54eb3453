// Answering every pair of a PAIRS file from one load of the network: each
// line on its own, in input order; a line that fails is reported with its
// number (on standard error and through `failed`) and the others still run.
#pragma once

#include <functional>
#include <string>

#include "app/cli.h"
#include "inputs/pairs_input.h"

namespace tool {

// answer(line) throws Failure for a pair it cannot answer. `head` (a CSV
// header, or "") is printed once the file has been read, so that a file that
// cannot be read leaves no output. Returns kOk when every line was answered,
// kSomeFailed otherwise.
int runBatch(const std::string& command, const std::string& pairsPath, const std::string& head,
             const std::function<void(const PairLine&)>& answer,
             const std::function<void(const PairLine&, const Failure&)>& failed);

// answer(line, worker) returns the line's output, computed on thread
// `worker` of `threads`, with whatever state that thread owns; failed(line,
// failure) returns the text for a line that failed.
struct BatchAnswers {
    std::function<std::string(const PairLine&, unsigned worker)> answer;
    std::function<std::string(const PairLine&, const Failure&)> failed;
};

// runBatch on `threads` threads (1: this one alone): the lines are answered
// at once, and written with their failure notes in input order, so the
// output is the same bytes whatever the thread count. A progress bar shows
// on standard error when it is a terminal. `usable(pairs)` says how many
// threads are worth starting for that many pairs (at most `threads`).
int runBatchOnThreads(const std::string& command, const std::string& pairsPath,
                      const std::string& head, unsigned threads, const BatchAnswers& answers,
                      const std::function<unsigned(std::size_t pairs)>& usable = {});

// A CSV field, quoted when it holds a separator, a quote or a line end.
std::string csvField(const std::string& text);

}  // namespace tool
