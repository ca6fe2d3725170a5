# tamri as a dependency of tests/cxx/parent, by add_subdirectory or by
# FetchContent (HOW), or of the C project tests/cxx/parent_c (HOW=c_project),
# with GoogleTest out of sight: the parent configures (it checks the
# targets and settings itself), builds, runs its own test and nothing
# else, and installs its own files only. CXX_FLAGS (optional) are the
# parent's own CMAKE_CXX_FLAGS, which the library's sources and headers
# then compile under too: a parent's -Werror with its warnings must not
# break them.
# Run with cmake -P. Inputs: SOURCE_TREE, WORK_DIR, HOW, GENERATOR,
# CXX_COMPILER, C_COMPILER, CXX_FLAGS.
cmake_minimum_required(VERSION 3.18)

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(build ${WORK_DIR}/build)
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
set(parent ${SOURCE_TREE}/tests/cxx/parent)
if(HOW STREQUAL "c_project")
  set(parent ${SOURCE_TREE}/tests/cxx/parent_c)
endif()
set(flags "")
if(DEFINED CXX_FLAGS)
  set(flags "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
endif()
run_or_fail("configuring the parent" ${CMAKE_COMMAND}
  -S ${parent} -B ${build} -G ${GENERATOR}
  -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_C_COMPILER=${C_COMPILER}
  -DTAMRI_SOURCE=${SOURCE_TREE} -DTAMRI_HOW=${HOW}
  ${flags}
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
  -DCMAKE_INSTALL_PREFIX=${prefix})
run_or_fail("building the parent" ${CMAKE_COMMAND} --build ${build} --parallel 4)
run_or_fail("listing the parent's tests" ctest --test-dir ${build} -N)
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" tests "${last_output}")
string(REGEX REPLACE "Test +#[0-9]+: " "" tests "${tests}")
if(NOT tests STREQUAL "parent_test")
  message(FATAL_ERROR "the parent's tests are not its own alone: ${tests}")
endif()
run_or_fail("the parent's test" ctest --test-dir ${build} --output-on-failure)
run_or_fail("installing the parent" ${CMAKE_COMMAND} --install ${build})
file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS installed)
  if(NOT file MATCHES "^(lib[^/]*/libparent\\.a|bin/parent_test)$")
    message(FATAL_ERROR "the parent's install holds ${file}:\n${installed}")
  endif()
endforeach()
