# The Python 3 every test starts, found once for the whole project. It is the
# interpreter itself, not a launcher in front of it: a version manager's shim
# starts a shell and more before every test. Python3_EXECUTABLE is that
# interpreter and Python3_Interpreter_FOUND says whether there is one; the
# folders below take both from here rather than looking again.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                  OUTPUT_VARIABLE viapath_resolved_python OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE viapath_resolved_status ERROR_QUIET)
  if(viapath_resolved_status EQUAL 0 AND EXISTS "${viapath_resolved_python}")
    set(Python3_EXECUTABLE "${viapath_resolved_python}")
  endif()
  unset(viapath_resolved_python)
  unset(viapath_resolved_status)
endif()
