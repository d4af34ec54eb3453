# Tests that run a Windows program of the cross build under Wine.
#
#   viapath_copy_beside(<host target> <DLL target>...)
#     Copies the DLLs next to the host's .exe whenever they change: the
#     loader's search order finds a DLL there first.
#
#   viapath_wine_test(<name> COMMAND <target or path> [<arg>...] [SCRIPT]
#                     [DISPLAY] [ENVIRONMENT <VAR=value>...] [PROPERTIES <prop> <value>...])
#     Runs the program under Wine in the build tree's own prefix (32-bit for
#     the i686 build, 64-bit for x86-64), created once, before the first test
#     that needs it, without any question asked (no Mono or Gecko installers)
#     and without a display. The program's output passes through a file (see
#     tests/wine/wine_run.sh), so that Wine's server, which outlives it, never
#     keeps a test waiting. SCRIPT: the command is a Linux program that runs
#     Wine itself, as $VIAPATH_WINE (wine for 32-bit, wine64 for 64-bit).
#     DISPLAY: on a virtual display of its own, in a second prefix kept for
#     such tests, which take it one at a time and stop its server when done:
#     Wine's desktop process belongs to the display it was started on.
include_guard(DIRECTORY)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(VIAPATH_WINEARCH win64)
else()
  set(VIAPATH_WINEARCH win32)
endif()
set(VIAPATH_WINE "${CMAKE_CROSSCOMPILING_EMULATOR}")
if(NOT VIAPATH_WINE)
  find_program(VIAPATH_WINE wine)
endif()
set(VIAPATH_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
    "Wine prefix of the tests that need no display")
set(VIAPATH_WINEPREFIX_DISPLAY ${CMAKE_BINARY_DIR}/wine-prefix-display CACHE PATH
    "Wine prefix of the tests that show windows")
get_filename_component(VIAPATH_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine_run.sh ABSOLUTE)

function(viapath_copy_beside host)
  foreach(dll IN LISTS ARGN)
    # Runs on every build; copies only what changed.
    add_custom_target(${host}_beside_${dll} ALL
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dll}> $<TARGET_FILE_DIR:${host}>
      DEPENDS ${dll}
      COMMENT "Copying ${dll} next to ${host}")
    add_dependencies(${host} ${host}_beside_${dll})
  endforeach()
endfunction()

# The environment of a Wine program in `prefix`.
function(viapath_wine_environment out prefix)
  set(${out} WINEPREFIX=${prefix} WINEARCH=${VIAPATH_WINEARCH} WINEDEBUG=-all
      "WINEDLLOVERRIDES=mscoree,mshtml=" PARENT_SCOPE)
endfunction()

# One setup test per prefix, so that no two tests race to create it; the
# options of wine_run.sh follow.
function(viapath_wine_prefix_fixture fixture prefix)
  get_property(done GLOBAL PROPERTY viapath_wine_fixture_${fixture})
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY viapath_wine_fixture_${fixture} TRUE)
  viapath_wine_environment(env ${prefix})
  list(APPEND env DISPLAY=)
  add_test(NAME ${fixture}_prefix COMMAND sh ${VIAPATH_WINE_RUN} ${ARGN} ${VIAPATH_WINE} wineboot --init)
  set_tests_properties(${fixture}_prefix PROPERTIES
    ENVIRONMENT "${env}" TIMEOUT 300 FIXTURES_SETUP ${fixture})
endfunction()

function(viapath_wine_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "DISPLAY;SCRIPT" "" "COMMAND;ENVIRONMENT;PROPERTIES")
  if(NOT arg_COMMAND)
    message(FATAL_ERROR "viapath_wine_test(${name}): no COMMAND")
  endif()
  list(POP_FRONT arg_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  if(NOT arg_SCRIPT)
    set(program ${VIAPATH_WINE} ${program})
  endif()
  if(arg_DISPLAY)
    set(fixture viapath_wine_display)
    set(prefix ${VIAPATH_WINEPREFIX_DISPLAY})
    set(run_options --display)
    set(lock RESOURCE_LOCK ${prefix})
  else()
    set(fixture viapath_wine)
    set(prefix ${VIAPATH_WINEPREFIX})
    set(run_options "")
    set(lock "")
  endif()
  viapath_wine_prefix_fixture(${fixture} ${prefix} ${run_options})
  viapath_wine_environment(env ${prefix})
  add_test(NAME ${name} COMMAND sh ${VIAPATH_WINE_RUN} ${run_options} ${program} ${arg_COMMAND})
  list(APPEND env DISPLAY= VIAPATH_WINE=${VIAPATH_WINE} ${arg_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300
    FIXTURES_REQUIRED ${fixture} ${lock} ${arg_PROPERTIES})
endfunction()
