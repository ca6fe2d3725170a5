# The shared library exports cobyla() and nothing else: the result texts
# and the C++ layer are inline in the headers. Run with cmake -P.
# Inputs: NM (the nm program), LIBRARY (the path of libtamrisol).
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed (${rc}): ${err}")
endif()
# One line "address type name" per defined symbol, weak ones included (an
# inline C++ function that escaped would show as W).
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" exported "${out}")
if(NOT exported MATCHES "^[0-9a-f]+ T cobyla$")
  message(FATAL_ERROR "libtamrisol must export only cobyla, it exports:\n${out}")
endif()
message(STATUS "exports: ${exported}")
