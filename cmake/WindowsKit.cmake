# What the Windows kit needs beyond the build itself, made in the build tree
# so that the tests use exactly what ships (scripts/release.sh packs it):
#   - a version resource in viapath.dll and viapath.exe (and viapath_ext.dll);
#   - kit/bin: the DLLs stripped, their debug information beside them
#     (viapath.dll.debug, found by debuggers through a debug link), viapath.exe
#     stripped;
#   - kit/lib: viapath.def, the mingw import library libviapath.dll.a and the
#     MSVC-format one viapath.lib, made from the .def with llvm-dlltool (the
#     same for viapath_ext.dll).
# Included by the top-level CMakeLists.txt on Windows builds, after the
# libraries and before the folders of tests and tools; what concerns the tool
# (viapath.exe), defined in tools/, is deferred to the end of the top-level file.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/MsvcImportLibrary.cmake)

set(VIAPATH_DEF ${PROJECT_SOURCE_DIR}/src/platform/win32/viapath.def)
set(VIAPATH_KIT_DIR ${PROJECT_BINARY_DIR}/kit)

# A VERSIONINFO resource for `target`, whose file is `file_name`.
function(viapath_version_resource target file_name description)
  get_filename_component(VIAPATH_RC_NAME ${file_name} NAME_WE)
  set(VIAPATH_RC_FILE ${file_name})
  set(VIAPATH_RC_DESCRIPTION "${description}")
  if(file_name MATCHES "\\.dll$")
    set(VIAPATH_RC_FILETYPE VFT_DLL)
  else()
    set(VIAPATH_RC_FILETYPE VFT_APP)
  endif()
  set(rc ${PROJECT_BINARY_DIR}/version/${VIAPATH_RC_NAME}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/src/platform/win32/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

viapath_version_resource(viapath viapath.dll "viapath shortest-path library")
viapath_version_resource(viapath_ext viapath_ext.dll
                         "viapath shortest-path library with the extended interface")

if(NOT VIAPATH_LLVM_DLLTOOL)
  message(WARNING "llvm-dlltool not found (apt-get install llvm): no viapath.lib, no kit")
endif()

set(kit_bin ${VIAPATH_KIT_DIR}/bin)
set(kit_lib ${VIAPATH_KIT_DIR}/lib)

# kit/bin/<name>, stripped, and for a DLL its debug information beside it.
function(viapath_kit_strip target name)
  set(commands "")
  set(outputs ${kit_bin}/${name})
  if(name MATCHES "\\.dll$")
    list(APPEND outputs ${kit_bin}/${name}.debug)
    set(commands
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${name}.debug
      COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${target}> ${name}
      # The link records the debug file's name and checksum; made where it lies.
      COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${name}.debug ${name})
  else()
    set(commands COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${target}> ${name})
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands}
    WORKING_DIRECTORY ${kit_bin}
    DEPENDS ${target}
    COMMENT "Kit: stripped ${name}")
  set_property(GLOBAL APPEND PROPERTY viapath_kit_outputs ${outputs})
endfunction()

# kit/lib: the DLL's .def, its mingw import library (from the link) and its
# MSVC-format one (from the .def).
function(viapath_kit_import_libraries target name def)
  # On i386 every name in the .def becomes the C symbol _name, imported as
  # "name" (import name type "noprefix"): the cdecl, undecorated exports.
  viapath_msvc_import_library(${kit_lib}/${name}.lib ${def} ${name}.dll)
  add_custom_command(
    OUTPUT ${kit_lib}/${name}.def ${kit_lib}/lib${name}.dll.a
    COMMAND ${CMAKE_COMMAND} -E copy ${def} ${kit_lib}/${name}.def
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_LINKER_FILE:${target}> ${kit_lib}/lib${name}.dll.a
    DEPENDS ${target} ${def}
    COMMENT "Kit: ${name}.def and the mingw import library")
  set_property(GLOBAL APPEND PROPERTY viapath_kit_outputs
    ${kit_lib}/${name}.lib ${kit_lib}/${name}.def ${kit_lib}/lib${name}.dll.a)
endfunction()

function(viapath_kit_dll)
  file(MAKE_DIRECTORY ${kit_bin} ${kit_lib})
  viapath_kit_import_libraries(viapath viapath ${VIAPATH_DEF})
  viapath_kit_strip(viapath viapath.dll)
  viapath_kit_strip(viapath_tool viapath.exe)
  viapath_kit_import_libraries(viapath_ext viapath_ext
                               ${PROJECT_SOURCE_DIR}/src/platform/win32/viapath_ext.def)
  viapath_kit_strip(viapath_ext viapath_ext.dll)
  get_property(outputs GLOBAL PROPERTY viapath_kit_outputs)
  add_custom_target(viapath_kit ALL DEPENDS ${outputs})
endfunction()

# Once every target of the build is defined.
function(viapath_kit_late_parts)
  viapath_version_resource(viapath_tool viapath.exe "viapath command-line tool")
  if(VIAPATH_LLVM_DLLTOOL)
    viapath_kit_dll()
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL viapath_kit_late_parts)
