# A shared library of ours exports cobyla() and otherwise only names with
# the project's prefixes (tamri_, cobyla_) or in its C++ namespace
# tamri:: (with that namespace's type information), so that nothing it
# holds can answer for a name of its host's or of another library.
# It also carries a SONAME with the version that must match
# (libNAME.so.SOVERSION), so that a program built against it never loads
# an incompatible one.
# Run with cmake -P. Inputs: NM (the nm program), OBJDUMP, LIBRARY (the
# library's path), SOVERSION (the version of its SONAME), TOLERATED
# (optional: a regular expression of further names this library may still
# export).
execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed (${rc}): ${err}")
endif()
# One line "address type name" per defined symbol, weak ones included (an
# instantiated template that escaped would show as W).
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" exported "${out}")
set(allowed "^(cobyla|tamri_.*|cobyla_.*|tamri::.*|(typeinfo|typeinfo name|vtable) for tamri::.*)$")
set(wrong "")
set(has_entry FALSE)
foreach(line IN LISTS exported)
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  if(name STREQUAL "cobyla")
    set(has_entry TRUE)
  endif()
  if(NOT name MATCHES "${allowed}" AND NOT (TOLERATED AND name MATCHES "${TOLERATED}"))
    string(APPEND wrong "  ${name}\n")
  endif()
endforeach()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "${LIBRARY} exports names outside the project's prefixes and namespace:\n${wrong}")
endif()
if(LIBRARY MATCHES "tamrisol" AND NOT has_entry)
  message(FATAL_ERROR "${LIBRARY} does not export cobyla:\n${out}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE headers ERROR_VARIABLE err)
get_filename_component(name ${LIBRARY} NAME)
string(REGEX REPLACE "\\.so.*$" "" name "${name}")
string(REPLACE "." "\\." soversion_pattern "${SOVERSION}")
if(NOT rc EQUAL 0 OR NOT headers MATCHES "SONAME +${name}\\.so\\.${soversion_pattern}\n")
  message(FATAL_ERROR "${LIBRARY} lacks the SONAME ${name}.so.${SOVERSION}:\n${headers}${err}")
endif()
list(LENGTH exported count)
message(STATUS "${count} exports, all prefixed or namespaced")
# The console is the caller's choice: the solver library neither defines
# nor needs a host's console function.
if(LIBRARY MATCHES "tamrisol")
  execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY}
    RESULT_VARIABLE rc OUTPUT_VARIABLE undefined ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${NM} failed (${rc}): ${err}")
  endif()
  if(undefined MATCHES "sciprint")
    message(FATAL_ERROR "${LIBRARY} needs sciprint:\n${undefined}")
  endif()
endif()
