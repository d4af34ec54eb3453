/*
 * Validates the host's five parallel arrays, copies them into one vector of link records and hands
 * that to the engine in a single call. The checks run before the engine is touched, and
 * guardedCall turns an exception, such as a failed vector allocation, into a status.
 */
#include "ext/add_links_call.h"

#include <cstddef>
#include <vector>

#include "base/rules.h"
#include "engine/engine.h"
#include "ext/guarded_call.h"

namespace viapath::ext {

int addLinks(Engine& engine, const std::int32_t* linkIds, const std::int32_t* tails,
             const std::int32_t* heads, const double* lengths, const std::int32_t* directions,
             std::int32_t count) noexcept {
    return guardedCall([&] {
        if (count < 0) return fail(VIAPATH_E_ARGUMENT, "negative link count %d", count);
        // A count of zero succeeds before the null test, so an empty call may pass null arrays.
        if (count == 0) return VIAPATH_OK;
        if (!linkIds || !tails || !heads || !lengths || !directions)
            return fail(VIAPATH_E_ARGUMENT, "a null array for %d links", count);
        const auto n = static_cast<std::size_t>(count);
        // Every direction first: InsLink refuses a bad one, and a refused
        // link here refuses the call, so nothing is stored half.
        for (std::size_t i = 0; i < n; ++i)
            if (!validDirection(directions[i]))
                return fail(VIAPATH_E_ARGUMENT,
                            "link %d (at %zu) has direction %d, which is not 1, -1 or 0",
                            linkIds[i], i, directions[i]);
        std::vector<LinkInput> links(n);
        for (std::size_t i = 0; i < n; ++i)
            links[i] =
                LinkInput{linkIds[i], tails[i], heads[i], storedLength(lengths[i]), directions[i]};
        // A false return is reported as lack of memory, since bad directions were refused above.
        if (!engine.addLinks(links))
            return fail(VIAPATH_E_MEMORY, "out of memory adding %d links", count);
        return VIAPATH_OK;
    });
}

}  // namespace viapath::ext
