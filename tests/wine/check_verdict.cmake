# The verdict of a file check script (check_image.cmake, the import library's
# check): `faults` is the list of faults found in the file `name`.
# With EXPECT_FAILURES (a list of words) the file is known to be bad: the
# check then passes only when it finds faults and every word appears in its
# report, which shows that the check can fail. `passed` is the message of a
# good file.
function(check_verdict name faults passed)
  string(REPLACE ";" "\n  " report "${faults}")
  if(DEFINED EXPECT_FAILURES AND NOT "${EXPECT_FAILURES}" STREQUAL "")
    if(faults STREQUAL "")
      message(FATAL_ERROR "${name} is known to be bad, but no fault was found")
    endif()
    foreach(word IN LISTS EXPECT_FAILURES)
      string(FIND "${faults}" "${word}" at)
      if(at LESS 0)
        message(FATAL_ERROR "no fault mentions '${word}'; found:\n  ${report}")
      endif()
    endforeach()
    message(STATUS "known faults of ${name} found:\n  ${report}")
  elseif(NOT faults STREQUAL "")
    message(FATAL_ERROR "${name}:\n  ${report}")
  else()
    message(STATUS "${name}: ${passed}")
  endif()
endfunction()
