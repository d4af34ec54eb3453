# include/viapath.h spells the version out so that a host can build against the
# source tree as it stands; project() holds the number. Configuring fails when
# the two disagree, so a release cannot carry a header of another version.
function(viapath_check_header_version header)
  file(STRINGS ${header} lines REGEX "^#define VIAPATH_VERSION_(MAJOR|MINOR|PATCH|STRING) ")
  set(expected
    "#define VIAPATH_VERSION_MAJOR ${PROJECT_VERSION_MAJOR}"
    "#define VIAPATH_VERSION_MINOR ${PROJECT_VERSION_MINOR}"
    "#define VIAPATH_VERSION_PATCH ${PROJECT_VERSION_PATCH}"
    "#define VIAPATH_VERSION_STRING \"${PROJECT_VERSION}\"")
  if(NOT lines STREQUAL expected)
    list(JOIN expected "\n  " want)
    list(JOIN lines "\n  " have)
    message(FATAL_ERROR "${header} must define, for version ${PROJECT_VERSION} of project():\n  ${want}\n"
                        "it defines:\n  ${have}")
  endif()
endfunction()
