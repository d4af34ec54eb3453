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

// A CSV field, quoted when it holds a separator, a quote or a line end.
std::string csvField(const std::string& text);

}  // namespace tool
