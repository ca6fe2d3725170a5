# The shared library exports cobyla() and otherwise only names with the
# prefix tamri_ (the C++ layer is inline in the headers). Run with cmake -P.
# Inputs: NM (the nm program), LIBRARY (the path of libtamrisol).
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed (${rc}): ${err}")
endif()
# One line "address type name" per defined symbol, weak ones included (an
# inline C++ function that escaped would show as W).
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" exported "${out}")
foreach(line IN LISTS exported)
  if(NOT line MATCHES "^[0-9a-f]+ T (cobyla|tamri_[a-z_]+)$")
    message(FATAL_ERROR "libtamrisol must export only cobyla and tamri_ names, it exports:\n${out}")
  endif()
endforeach()
if(NOT exported MATCHES "T cobyla(;|$)")
  message(FATAL_ERROR "libtamrisol does not export cobyla:\n${out}")
endif()
message(STATUS "exports: ${exported}")
# The console is the caller's choice: the library neither defines nor
# needs a host's console function.
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE undefined ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed (${rc}): ${err}")
endif()
if(undefined MATCHES "sciprint")
  message(FATAL_ERROR "libtamrisol needs sciprint:\n${undefined}")
endif()
