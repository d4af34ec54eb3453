# The extended C interface (include/viapath_ext.h): its exports in
# libviapath.so and viapath_static beside the nine, and on Windows a second DLL, viapath_ext.dll, with the nine at the
# same ordinals and the extension after them. viapath.dll stays as it is.
# Its modules (src/ext, src/jobs, src/geo) are part of viapath_core.
file(GLOB VIAPATH_EXT_EXPORT_SOURCES CONFIGURE_DEPENDS src/ext/*exports.cpp)
target_sources(viapath_static PRIVATE ${VIAPATH_EXT_EXPORT_SOURCES})

if(WIN32)
  add_library(viapath_ext SHARED ${VIAPATH_EXPORT_SOURCES} ${VIAPATH_EXT_EXPORT_SOURCES})
  viapath_library_target(viapath_ext)
  target_link_libraries(viapath_ext PRIVATE viapath_platform viapath_core)
  set_target_properties(viapath_ext PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  viapath_windows_dll(viapath_ext ${PROJECT_SOURCE_DIR}/src/platform/win32/viapath_ext.def)
else()
  target_sources(viapath PRIVATE ${VIAPATH_EXT_EXPORT_SOURCES})
endif()
