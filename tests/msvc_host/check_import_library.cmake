# Checks an MSVC-format import library with llvm-readobj: for every name in
# EXPECT_NAMES one code import from DLL, under the symbols that a C compiler
# for MACHINE refers to, that the loader resolves by the plain name:
#   i386:   __imp__name and _name, import name type noprefix or undecorate
#           (the leading underscore dropped: the DLL's cdecl, undecorated export)
#   x86-64: __imp_name and name, import name type name
# and no other import. With EXPECT_FAILURES (comma-separated words) the
# library is known to be bad: the check passes only when it finds faults and
# every word appears in its report.
#   cmake -DREADOBJ=<llvm-readobj> -DLIBRARY=<.lib> -DDLL=<name.dll> -DMACHINE=i386|x86-64
#         -DEXPECT_NAMES=a,b,c [-DEXPECT_FAILURES=text1,text2] -P check_import_library.cmake
cmake_minimum_required(VERSION 3.20)

foreach(var READOBJ LIBRARY DLL MACHINE EXPECT_NAMES)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "${var} not given")
  endif()
endforeach()
string(REPLACE "," ";" EXPECT_NAMES "${EXPECT_NAMES}")
if(DEFINED EXPECT_FAILURES)
  string(REPLACE "," ";" EXPECT_FAILURES "${EXPECT_FAILURES}")
endif()

execute_process(COMMAND "${READOBJ}" "${LIBRARY}"
  OUTPUT_VARIABLE dump ERROR_VARIABLE dump_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READOBJ} ${LIBRARY} failed (${rc}): ${dump_err}")
endif()

set(faults "")
if(MACHINE STREQUAL "i386")
  set(prefix "_")
  set(name_types noprefix undecorate)
elseif(MACHINE STREQUAL "x86-64")
  set(prefix "")
  set(name_types name)
else()
  message(FATAL_ERROR "unknown MACHINE ${MACHINE}")
endif()

# One record per imported function:
#   File: viapath.dll / Format: COFF-import-file / Type: code / Name type: noprefix
#   Symbol: __imp__InsLink / Symbol: _InsLink
string(REGEX MATCHALL
  "File: [^\n]+\nFormat: COFF-import-file\nType: [^\n]+\nName type: [^\n]+\nSymbol: [^\n]+\nSymbol: [^\n]+"
  records "${dump}")
list(LENGTH records record_count)
list(LENGTH EXPECT_NAMES name_count)
if(NOT record_count EQUAL name_count)
  list(APPEND faults "${record_count} imports, expected ${name_count}")
endif()
set(found "")
foreach(record IN LISTS records)
  string(REGEX MATCH "File: ([^\n]+)\n.*Type: ([^\n]+)\nName type: ([^\n]+)\nSymbol: ([^\n]+)\nSymbol: ([^\n]+)"
         _ "${record}")
  set(dll "${CMAKE_MATCH_1}")
  set(type "${CMAKE_MATCH_2}")
  set(name_type "${CMAKE_MATCH_3}")
  set(import_symbol "${CMAKE_MATCH_4}")
  set(symbol "${CMAKE_MATCH_5}")
  string(LENGTH "${prefix}" prefix_length)
  string(SUBSTRING "${symbol}" ${prefix_length} -1 name)
  if(NOT "${prefix}${name}" STREQUAL "${symbol}" OR NOT import_symbol STREQUAL "__imp_${symbol}")
    list(APPEND faults "symbols ${import_symbol} and ${symbol} are not __imp_${prefix}name and ${prefix}name")
  endif()
  if(NOT dll STREQUAL DLL)
    list(APPEND faults "${name} imports from ${dll}, expected ${DLL}")
  endif()
  if(NOT type STREQUAL "code")
    list(APPEND faults "${name} is imported as ${type}, not code")
  endif()
  list(FIND name_types "${name_type}" good_type)
  if(good_type LESS 0)
    list(APPEND faults "${symbol} has import name type ${name_type}, expected one of ${name_types}")
  endif()
  list(APPEND found "${name}")
endforeach()
foreach(name IN LISTS EXPECT_NAMES)
  list(FIND found "${name}" at)
  if(at LESS 0)
    list(APPEND faults "${name} missing (symbols __imp_${prefix}${name}, ${prefix}${name})")
  endif()
endforeach()

get_filename_component(library_name "${LIBRARY}" NAME)
include(${CMAKE_CURRENT_LIST_DIR}/../wine/check_verdict.cmake)
check_verdict("${library_name}" "${faults}" "${found} imported from ${DLL} by their plain names")
