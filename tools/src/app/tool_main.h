// The tool's own entry: arguments in UTF-8, whatever the platform gives.
#pragma once

int toolMain(int argc, char** argv);
