# Fails when the page-image program loads a library its road does not use: the
# object model the pack edits with (qpdf, and the TLS library it brings), printing,
# the benchmark framework, the widget toolkit. Run as cmake -DPROGRAM=<file> -P;
# another program names itself and its own unwanted libraries, comma-separated, with
# -DWHAT and -DUNWANTED.
if(NOT DEFINED WHAT)
  set(WHAT "the page-image program")
endif()
if(NOT DEFINED UNWANTED)
  set(UNWANTED libqpdf,libgnutls,libcups,libbenchmark,libQt6)
endif()
string(REPLACE "," ";" UNWANTED "${UNWANTED}")
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${status})")
endif()
string(REGEX MATCHALL "[^ \t\n]+\\.so[^ \t\n]*" loaded "${libraries}")
list(REMOVE_DUPLICATES loaded)
list(LENGTH loaded count)
message(STATUS "${count} libraries: ${loaded}")
foreach(unwanted IN LISTS UNWANTED)
  if(libraries MATCHES "${unwanted}[^ \t\n]*\\.so")
    message(FATAL_ERROR "${WHAT} loads ${unwanted}")
  endif()
endforeach()
