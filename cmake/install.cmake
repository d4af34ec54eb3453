# What `cmake --install` puts under the prefix, in the GNUInstallDirs places:
# the library with its headers, the command-line tool and its server's module,
# the docs and examples, and the files by which other builds find the library
# (CMake and pkg-config).
include(CMakePackageConfigHelpers)

set(VIAPATH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/viapath)

install(TARGETS viapath EXPORT viapathTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/viapath.h include/viapath_ext.h include/viapath_loader.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS viapath_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The server's module, where the tool looks for it (tools/CMakeLists.txt).
if(TARGET viapath_serve)
  install(TARGETS viapath_serve LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/viapath)
endif()
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples' CMakeLists.txt builds them inside this tree only.
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples PATTERN CMakeLists.txt EXCLUDE)

install(EXPORT viapathTargets NAMESPACE viapath:: DESTINATION ${VIAPATH_CMAKE_DIR})
configure_package_config_file(cmake/viapathConfig.cmake.in ${PROJECT_BINARY_DIR}/viapathConfig.cmake
  INSTALL_DESTINATION ${VIAPATH_CMAKE_DIR})
# Before 1.0 a minor release may change the interface: 0.2 accepts 0.2.x only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/viapathConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/viapathConfig.cmake ${PROJECT_BINARY_DIR}/viapathConfigVersion.cmake
  DESTINATION ${VIAPATH_CMAKE_DIR})

# pkg-config: the prefix relative to the .pc file, so that a tree installed
# with `cmake --install --prefix` elsewhere, or moved, still finds itself.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(VIAPATH_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
else()
  file(RELATIVE_PATH to_prefix /base/${pc_dir} /base)
  string(REGEX REPLACE "/$" "" to_prefix ${to_prefix})
  set(VIAPATH_PC_PREFIX "\${pcfiledir}/${to_prefix}")
endif()
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${kind}})
    set(VIAPATH_PC_${kind} ${CMAKE_INSTALL_${kind}})
  else()
    set(VIAPATH_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
configure_file(cmake/viapath.pc.in ${PROJECT_BINARY_DIR}/viapath.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/viapath.pc DESTINATION ${pc_dir})
