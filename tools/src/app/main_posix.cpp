// POSIX systems hand the arguments over as they are (UTF-8 in practice).
#include "app/tool_main.h"

int main(int argc, char** argv) { return toolMain(argc, argv); }
