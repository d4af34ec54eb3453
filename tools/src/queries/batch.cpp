#include "queries/batch.h"

#include <cstdio>

namespace tool {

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
            ++failures;
            std::fprintf(stderr, "viapath %s: %s line %lld: %s\n", command.c_str(),
                         pairsPath.c_str(), static_cast<long long>(p.line), f.message.c_str());
            failed(p, f);
        }
    }
    if (failures > 0)
        std::fprintf(stderr, "viapath %s: %lld of %zu pairs failed (see the lines above)\n",
                     command.c_str(), static_cast<long long>(failures), pairs.size());
    return failures > 0 ? kSomeFailed : kOk;
}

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
