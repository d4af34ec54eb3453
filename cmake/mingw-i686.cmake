# Cross-build for 32-bit Windows with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VIAPATH_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# The search loop (src/paths/search.cpp) without the vectorizer: its vector fill of the
# distances makes g++ realign the stack, which takes %ebp as the frame pointer, and with six
# registers left the loop keeps more of its values on the stack.
set(VIAPATH_SEARCH_LOOP_OPTIONS -fno-tree-vectorize)
