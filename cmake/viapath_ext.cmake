# The extended C interface (include/viapath_ext.h): its modules in a library
# of their own, its exports in libviapath.so and viapath_static beside the
# nine, and on Windows a second DLL, viapath_ext.dll, with the nine at the
# same ordinals and the extension after them. viapath.dll stays as it is.
file(GLOB VIAPATH_EXT_SOURCES CONFIGURE_DEPENDS src/ext/*.cpp src/jobs/*.cpp src/geo/*.cpp)
list(REMOVE_ITEM VIAPATH_EXT_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/ext/c_exports.cpp)
add_library(viapath_ext_core STATIC ${VIAPATH_EXT_SOURCES})
target_link_libraries(viapath_ext_core PUBLIC viapath_platform viapath_core)
target_compile_definitions(viapath_ext_core PUBLIC VIAPATH_VERSION_TEXT="${PROJECT_VERSION}")

target_sources(viapath_static PRIVATE src/ext/c_exports.cpp)
target_link_libraries(viapath_static PUBLIC viapath_ext_core)

if(WIN32)
  add_library(viapath_ext SHARED src/engine/exports.cpp src/ext/c_exports.cpp
    src/platform/win32/viapath_ext.def src/platform/win32/viapath.rc)
  target_link_libraries(viapath_ext PRIVATE viapath_ext_core viapath_platform viapath_core)
  set_target_properties(viapath_ext PROPERTIES PREFIX "" OUTPUT_NAME viapath_ext
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(viapath_ext PRIVATE -static -static-libgcc -static-libstdc++)
  target_link_libraries(viapath_ext PRIVATE comctl32 user32 kernel32)
else()
  target_sources(viapath PRIVATE src/ext/c_exports.cpp)
  target_link_libraries(viapath PRIVATE viapath_ext_core)
endif()
