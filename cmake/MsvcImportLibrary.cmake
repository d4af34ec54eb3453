# viapath_msvc_import_library(<output .lib> <.def> <DLL name> [llvm-dlltool options...])
#   An MSVC-format import library made from a .def file by llvm-dlltool, for
#   this build's machine (i386 or x86-64). VIAPATH_LLVM_DLLTOOL is empty when
#   the tool is missing; callers then make nothing.
include_guard(DIRECTORY)

find_program(VIAPATH_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VIAPATH_DLLTOOL_MACHINE i386:x86-64)
else()
  set(VIAPATH_DLLTOOL_MACHINE i386)
endif()

function(viapath_msvc_import_library output def dll)
  add_custom_command(OUTPUT ${output}
    COMMAND ${VIAPATH_LLVM_DLLTOOL} -m ${VIAPATH_DLLTOOL_MACHINE} -d ${def} -D ${dll} -l ${output}
            ${ARGN}
    DEPENDS ${def}
    COMMENT "MSVC import library for ${dll}: ${output}")
endfunction()
