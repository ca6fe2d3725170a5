# The static library defines, as global names, cobyla() and otherwise only
# names with the project's prefixes (tamri_, cobyla_) or in its C++
# namespaces (tamri::, tamri::): a program linked with it may define any
# other name without taking the place of one of the library's (the linker
# would pick the program's silently, and the solver would call into it).
# Weak definitions of the C++ runtime's templates, of its personality
# routine and of the references to its exception types' type information
# (DW.ref._ZTISt..., made where a std exception is caught by type) are
# shared with the program by design and allowed.
# Run with cmake -P. Inputs: NM (the nm program), LIBRARY (the archive).
execute_process(COMMAND ${NM} -g --defined-only -C ${LIBRARY}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed (${rc}): ${err}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" defined "${out}")
set(ours "^(cobyla|tamri_.*|cobyla_.*|(cobyla|tamri)::.*|(typeinfo|typeinfo name|vtable|guard variable) for (cobyla|tamri)::.*)$")
set(runtime "^((.* )?(std|__gnu_cxx)::.*|DW\\.ref\\.__gxx_personality_v0|DW\\.ref\\._ZTISt[0-9A-Za-z_]+)$")
set(wrong "")
set(has_entry FALSE)
foreach(line IN LISTS defined)
  string(REGEX REPLACE "^[0-9a-f]+ ([A-Za-z]) .*" "\\1" type "${line}")
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  if(name STREQUAL "cobyla")
    set(has_entry TRUE)
  endif()
  if(name MATCHES "${ours}")
    continue()
  endif()
  if(type MATCHES "^[WVvwu]$" AND name MATCHES "${runtime}")
    continue()
  endif()
  string(APPEND wrong "  ${type} ${name}\n")
endforeach()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "${LIBRARY} defines global names outside the project's prefixes and namespaces:\n${wrong}")
endif()
if(NOT has_entry)
  message(FATAL_ERROR "${LIBRARY} does not define cobyla:\n${out}")
endif()
list(LENGTH defined count)
message(STATUS "${count} global definitions, all prefixed, namespaced or the C++ runtime's")
