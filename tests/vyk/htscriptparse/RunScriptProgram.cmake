# Runs the script runner over the program set: sum.pas ends with exit code 0 and nothing on
# standard error for several n, raises.pas (which divides by zero once i reaches n) with
# exit code 1 and the platform's message, and a missing file with exit code 2. Each
# program with a .expected file (what Free Pascal printed, scripts/generate/script_programs.py)
# prints the same result globals; "#" lines there note a result where the engine keeps its
# own rule, and the value beside them is the engine's. Every program is run and each
# mismatch reported before the test fails. Units are the files of programs/units/.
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
# Units come only from the folder the host names: without it the program's unit is not found.
execute_process(COMMAND ${PROGRAM} ${PROGRAMS}/units.pas RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 1 OR NOT err MATCHES "^Unit mathutil not found")
  message(FATAL_ERROR "units.pas without --units: exit code ${rc}, ${err}")
endif()
file(GLOB expectations ${PROGRAMS}/*.expected)
list(LENGTH expectations count)
if(count LESS 2)
  message(FATAL_ERROR "the program set has ${count} recorded outputs")
endif()
set(failures "")
foreach(expected_file ${expectations})
  file(READ ${expected_file} expected)
  string(REGEX REPLACE "#[^\n]*\n" "" expected "${expected}")
  string(REGEX MATCHALL "[A-Za-z0-9_]+=" names "${expected}")
  string(REPLACE "=" "" names "${names}")
  string(REPLACE ";" "," names "${names}")
  string(REGEX REPLACE "\\.expected$" ".pas" program_file ${expected_file})
  execute_process(COMMAND ${PROGRAM} ${program_file} --units=${PROGRAMS}/units --print=${names}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL expected)
    string(APPEND failures "${program_file}: exit code ${rc}, ${err}\nprinted:\n${out}\nexpected:\n${expected}\n")
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
