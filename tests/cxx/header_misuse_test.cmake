# A user's translation unit that includes the public headers wrongly fails
# at once with a message that says what to do, not deep inside a header.
# Run with cmake -P. Inputs: CXX (the compiler), INCLUDE_DIR (the public
# headers' folder), WORK_DIR.
file(MAKE_DIRECTORY ${WORK_DIR})
# name | standard | the lines of the translation unit (" + " between) | the message expected
set(cases
  "cxx14|-std=c++14|#include <tamri/cobyla.hpp>|needs C++17 or later"
  "cxx11|-std=c++11|#include <tamri/cobyla.hpp>|needs C++17 or later"
  "c_header_first|-std=c++17|#include <tamri/cobyla.h> + #include <tamri/cobyla.hpp>|tamri/cobyla.h is already included"
  "cxx_header_first|-std=c++17|#include <tamri/cobyla.hpp> + #include <tamri/cobyla.h>|tamri/cobyla.hpp is already included")
set(wrong "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 standard)
  list(GET fields 2 lines)
  list(GET fields 3 expected)
  string(REPLACE " + " "\n" text "${lines}")
  set(source ${WORK_DIR}/${name}.cpp)
  file(WRITE ${source} "${text}\nint main() { return 0; }\n")
  execute_process(COMMAND ${CXX} ${standard} -fsyntax-only -I${INCLUDE_DIR} ${source}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc EQUAL 0)
    string(APPEND wrong "${name}: compiled\n")
  else()
    string(FIND "${err}" "${expected}" at)
  endif()
  if(NOT rc EQUAL 0 AND at EQUAL -1)
    string(APPEND wrong "${name}: no \"${expected}\" in\n${err}\n")
  endif()
endforeach()
# Either header alone, and the C header twice, still compile.
file(WRITE ${WORK_DIR}/alone.cpp "#include <tamri/cobyla.hpp>\n#include <tamri/cobyla.hpp>\nint main() { return 0; }\n")
file(WRITE ${WORK_DIR}/c_alone.cpp "#include <tamri/cobyla.h>\n#include <tamri/cobyla.h>\nint main() { return 0; }\n")
foreach(source alone.cpp c_alone.cpp)
  execute_process(COMMAND ${CXX} -std=c++17 -fsyntax-only -I${INCLUDE_DIR} ${WORK_DIR}/${source}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(APPEND wrong "${source}: failed\n${err}\n")
  endif()
endforeach()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "${wrong}")
endif()
