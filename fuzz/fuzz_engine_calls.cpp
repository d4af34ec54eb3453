// Arbitrary sequences of the library's calls on a fresh Engine per input, the
// invariants of the whole state checked after every call.
//
// Input: a stream of operations; the first byte of each picks the call, the
// bytes after it its arguments (see ByteReader).
#include <cstddef>
#include <cstdint>

#include "byte_reader.h"
#include "engine/engine.h"
#include "engine_model.h"

using viapath::fuzz::ByteReader;
using viapath::fuzz::EngineModel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    viapath::Engine engine;
    EngineModel model(engine);
    ByteReader in(data, size);
    constexpr int kMaxCalls = 1000;
    for (int call = 0; call < kMaxCalls && !in.done(); ++call) {
        bool linksChanged = false;
        switch (in.byte() % 10) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const std::int32_t id = in.linkId();
                const std::int32_t a = in.nodeId();
                const std::int32_t b = in.nodeId();
                const double length = in.length();
                model.insLink(id, a, b, length, in.direction());
                linksChanged = true;
                break;
            }
            case 4:
                model.stp(in.nodeId());
                break;
            case 5: {
                const std::int32_t a = in.nodeId();
                model.stps(a, in.nodeId());
                break;
            }
            case 6: {
                const std::int32_t n = in.nodeId();
                model.pi(n, in.mode());
                break;
            }
            case 7: {
                const std::int32_t n = in.nodeId();
                model.pv(n, in.mode());
                break;
            }
            case 8: {
                const std::int32_t a = in.nodeId();
                const std::int32_t b = in.nodeId();
                model.linkId(a, b, in.mode());
                break;
            }
            default: {
                const double x = in.coordinate();
                model.posToId(x, in.coordinate());
                break;
            }
        }
        model.check(linksChanged);
    }
    return 0;
}
