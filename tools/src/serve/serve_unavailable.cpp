// viapath serve where cpp-httplib is not at hand (the Windows builds).
#include "commands/commands.h"

namespace tool {

int runServe(Args&) {
    fail(kUsage,
         "this build of viapath has no server: serve is built on Linux with cpp-httplib "
         "and nlohmann-json (Debian: libcpp-httplib-dev, nlohmann-json3-dev)");
}

}  // namespace tool
