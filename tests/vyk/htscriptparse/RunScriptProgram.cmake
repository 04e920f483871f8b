# Runs the script runner over the program set: sum.pas ends with exit code 0 and nothing on
# standard error for several n, raises.pas (which divides by zero once i reaches n) with
# exit code 1 and the platform's message, and a missing file with exit code 2.
foreach(n 1 10 1000)
  execute_process(COMMAND ${PROGRAM} ${PROGRAMS}/sum.pas n=${n} RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "sum.pas n=${n}: exit code ${rc}, ${err}")
  endif()
endforeach()
execute_process(COMMAND ${PROGRAM} ${PROGRAMS}/raises.pas n=50 RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "^Division by zero")
  message(FATAL_ERROR "raises.pas: exit code ${rc}, ${err}")
endif()
execute_process(COMMAND ${PROGRAM} ${PROGRAMS}/none.pas RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "none.pas: exit code ${rc}, ${err}")
endif()
