// The commands of the viapath tool. Each takes the arguments after its name,
// prints its results on standard output, and returns the exit status or
// throws Failure.
#pragma once

#include "app/cli.h"

namespace tool {

int runConvert(Args& args);
int runInfo(Args& args);
int runRoute(Args& args);
int runVia(Args& args);
int runTable(Args& args);
int runDemo(Args& args);
int runMatrix(Args& args);
int runPrepare(Args& args);
int runDraw(Args& args);
int runServe(Args& args);
int runReach(Args& args);

}  // namespace tool
