# The part of the mingw-w64 toolchain files that both machines share; they set
# VIAPATH_MINGW_TRIPLE and CMAKE_SYSTEM_PROCESSOR first. The -posix compilers
# carry std::thread (winpthread); the -win32 ones do not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${VIAPATH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIAPATH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VIAPATH_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VIAPATH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
