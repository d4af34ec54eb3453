// Windows hands the arguments over in UTF-16; the narrow main would see them
// in the ANSI code page, which cannot hold most names (東京.topo). They go on
// as UTF-8, and every file is opened by its wide name (native_file.h).
#include <windows.h>

#include <string>
#include <vector>

#include "app/tool_main.h"
#include "outputs/native_file.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> utf8;
    utf8.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) utf8.push_back(tool::narrowUtf8(argv[i]));
    std::vector<char*> pointers;
    for (std::string& s : utf8) pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return toolMain(argc, pointers.data());
}
