# Cross-build for 64-bit Windows with mingw-w64: the DLL that 64-bit hosts
# (64-bit Python, .NET, ...) load.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VIAPATH_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Debian keeps the 64-bit loader out of PATH; /usr/bin/wine starts the 32-bit one.
find_program(VIAPATH_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VIAPATH_WINE64})
