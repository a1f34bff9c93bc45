# How a build check of cmake/ ends: the exceptions its table still lists but
# no longer needs (said, not failed: remove them), then the problems found
# (the check fails) or what it found in order.
#
# qvr_check_report(CHECK name PROBLEMS list EXCEPTIONS list USED list OK text)
function(qvr_check_report)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "CHECK;OK" "PROBLEMS;EXCEPTIONS;USED")
  foreach(exception ${arg_EXCEPTIONS})
    if(NOT exception IN_LIST arg_USED)
      message(STATUS "${arg_CHECK}: \"${exception}\" is no longer needed: remove it from cmake/${arg_CHECK}.cmake")
    endif()
  endforeach()
  if(arg_PROBLEMS)
    list(JOIN arg_PROBLEMS "\n  " text)
    message(FATAL_ERROR "${arg_CHECK}: against the rules of cmake/${arg_CHECK}.cmake:\n  ${text}")
  endif()
  message(STATUS "${arg_CHECK}: ${arg_OK}")
endfunction()
