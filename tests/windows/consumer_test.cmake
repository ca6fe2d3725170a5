# The installed Windows package seen from a separate project, run with
# cmake -P: installs the component "tamrisol" of BUILD_DIR into
# WORK_DIR/prefix (or, with SOURCE_TREE, builds that tree's library alone
# as a static library and installs it there), builds tests/cxx/consumer
# against it with the same toolchain through find_package, and runs it
# under WINE, which finds the DLLs in the prefix's bin folder only (and the
# toolchain's runtime through the WINEPATH it is given).
# Inputs: BUILD_DIR or SOURCE_TREE, WORK_DIR, SOURCE_DIR, TOOLCHAIN,
# GENERATOR, WINE.
cmake_minimum_required(VERSION 3.18)

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(build ${WORK_DIR}/consumer)
file(REMOVE_RECURSE ${WORK_DIR})
if(SOURCE_TREE)
  run_or_fail("configuring the static library" ${CMAKE_COMMAND}
    -S ${SOURCE_TREE} -B ${WORK_DIR}/library -G ${GENERATOR}
    -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=OFF)
  run_or_fail("building the static library" ${CMAKE_COMMAND} --build ${WORK_DIR}/library
    --parallel 4)
  run_or_fail("install" ${CMAKE_COMMAND} --install ${WORK_DIR}/library --prefix ${prefix})
  set(expected lib/libtamrisol.a)
else()
  run_or_fail("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    --component tamrisol)
  set(expected bin/libtamrisol.dll lib/libtamrisol.dll.a)
endif()
foreach(file ${expected} include/tamri/cobyla.hpp include/tamri/solve.hpp
    include/tamri/journal.hpp include/tamri/multistart.hpp lib/cmake/tamrisol/tamrisolConfig.cmake)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
run_or_fail("configuring the consumer" ${CMAKE_COMMAND}
  -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
  -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}
  -DCMAKE_FIND_ROOT_PATH=${prefix}
  -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run_or_fail("building the consumer" ${CMAKE_COMMAND} --build ${build})
set(ENV{WINEPATH} "${prefix}/bin;$ENV{WINEPATH}")
execute_process(COMMAND ${WINE} ${build}/consumer.exe WORKING_DIRECTORY ${build}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}")
if(NOT rc EQUAL 0 OR NOT out MATCHES "consumer: ok")
  message(FATAL_ERROR "the consumer failed (${rc}):\n${out}\n${err}")
endif()
# The shared library is one of the DLLs the consumer names; the static
# one is inside it.
execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${build}/consumer.exe OUTPUT_VARIABLE imports)
if(SOURCE_TREE AND imports MATCHES "libtamrisol\\.dll")
  message(FATAL_ERROR "the consumer of the static library loads libtamrisol.dll")
elseif(NOT SOURCE_TREE AND NOT imports MATCHES "DLL Name: libtamrisol\\.dll")
  message(FATAL_ERROR "the consumer does not load libtamrisol.dll:\n${imports}")
endif()
# The installed DLL carries the compiler's runtime inside: it names only
# the system's DLLs, so a user ships it alone.
if(NOT SOURCE_TREE)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${prefix}/bin/libtamrisol.dll OUTPUT_VARIABLE dll_imports)
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dll_imports}")
  foreach(line IN LISTS names)
    string(REGEX REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt|user32|advapi32|ucrtbase|api-ms-win-.*)\\.dll$")
      message(FATAL_ERROR "libtamrisol.dll needs ${dll}, which is not a system DLL:\n${names}")
    endif()
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "no imports read from libtamrisol.dll:\n${dll_imports}")
  endif()
endif()
