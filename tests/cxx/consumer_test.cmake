# Steps of the installed-package test, run with cmake -P:
#   STEP=install       install the component "tamrisol" of BUILD_DIR into
#                      WORK_DIR/prefix
#   STEP=library_only  build and install SOURCE_TREE's library alone into
#                      WORK_DIR/prefix by the commands of doc/library.md
#                      (library_only.sh; SHARED=OFF: a static library) and
#                      check that nothing else is installed
#   STEP=find_package  build the consumer project with find_package(tamrisol)
#   STEP=find_package_c the same for the C consumer (SOURCE_DIR_c)
#   STEP=pkg_config    compile the consumer, and the C consumer, with the
#                      flags of pkg-config
#   STEP=one_prefix    install the library-only builds of SHARED_BUILD and
#                      STATIC_BUILD into one prefix and build the consumer
#                      against each through find_package and pkg-config
# and run the consumer, which must find the installed libraries (never the
# build tree) and print the solver's report.
# Inputs: BUILD_DIR, SOURCE_TREE, WORK_DIR, SOURCE_DIR (the consumer's),
# CXX_COMPILER, C_COMPILER, GENERATOR, LIBDIR, SHARED (ON or OFF).
cmake_minimum_required(VERSION 3.18)

set(prefix ${WORK_DIR}/prefix)

function(run_or_fail what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

# Runs the consumer and checks where its tamri libraries come from: the
# shared tamrisol from the prefix, or none when it is linked statically.
function(check_consumer exe)
  get_filename_component(dir ${exe} DIRECTORY)
  execute_process(COMMAND ${exe} WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "running ${exe} failed (${rc}):\n${out}\n${err}")
  endif()
  message(STATUS "${out}")
  if(NOT out MATCHES "cobyla: NFVALS =" OR NOT out MATCHES "consumer: ok")
    message(FATAL_ERROR "unexpected output of ${exe}:\n${out}")
  endif()
  run_or_fail("ldd ${exe}" ldd ${exe})
  string(REGEX MATCHALL "libtamri[a-z]*\\.so[.0-9]* => [^ \n]*" found "${last_output}")
  if(SHARED AND NOT last_output MATCHES "libtamrisol\\.so")
    message(FATAL_ERROR "expected the shared libtamrisol in:\n${last_output}")
  elseif(NOT SHARED AND last_output MATCHES "libtamrisol\\.so")
    message(FATAL_ERROR "expected tamrisol linked statically:\n${last_output}")
  elseif(last_output MATCHES "libtamricon")
    message(FATAL_ERROR "the library needs no console library of ours:\n${last_output}")
  endif()
  get_filename_component(real_prefix "${prefix}" REALPATH)
  foreach(line IN LISTS found)
    string(REGEX REPLACE ".* => " "" path "${line}")
    get_filename_component(path "${path}" REALPATH)
    string(FIND "${path}" "${real_prefix}/" at)
    if(NOT at EQUAL 0)
      message(FATAL_ERROR "${exe} loads ${path}, outside ${prefix}")
    endif()
  endforeach()
endfunction()

function(check_licence)
  # The licence goes with the binaries, and the pkg-config file names it.
  file(GLOB pc_files ${prefix}/*/pkgconfig/tamrisol.pc)
  file(STRINGS "${pc_files}" licence_field REGEX "^License: BSD-3-Clause$")
  if(NOT EXISTS ${prefix}/share/doc/tamrisol/LICENSE OR NOT licence_field)
    message(FATAL_ERROR "the install lacks share/doc/tamrisol/LICENSE or the License field of tamrisol.pc")
  endif()
endfunction()

# Builds the C consumer (SOURCE_DIR_c) with the flags that
# `pkg-config --cflags --libs PACKAGE` gives, without --static, as a C
# user types them: the static package must still name the C++ runtime.
function(check_c_consumer_with_pkg_config package build)
  run_or_fail("pkg-config ${package}" ${PKG_CONFIG} --cflags --libs ${package})
  separate_arguments(flags UNIX_COMMAND "${last_output}")
  file(MAKE_DIRECTORY ${build})
  run_or_fail("compiling the C consumer (${package})" ${C_COMPILER} -std=c99 -Wall -Wextra
    -Werror ${SOURCE_DIR}_c/main.c ${flags} -Wl,-rpath,${prefix}/${LIBDIR} -o ${build}/consumer_c)
  check_consumer(${build}/consumer_c)
endfunction()

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${WORK_DIR})
  run_or_fail("install" ${CMAKE_COMMAND} --install ${BUILD_DIR}
    --prefix ${prefix} --component tamrisol)
  check_licence()

elseif(STEP STREQUAL "library_only")
  run_or_fail("building the library alone" sh ${SOURCE_TREE}/tests/cxx/library_only.sh
    ${SOURCE_TREE} ${WORK_DIR} ${SHARED})
  check_licence()
  # Nothing but the library's files: no test, example or toolbox part.
  file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
  foreach(file IN LISTS installed)
    if(NOT file MATCHES "^(lib[^/]*/(libtamri(sol|con)[.a-z0-9]*|cmake/tamrisol/[^/]+|pkgconfig/tamrisol(-static)?\\.pc)|include/tamri/(cobyla\\.(h|hpp)|(solve|journal|multistart)\\.hpp)|share/doc/tamrisol/LICENSE)$")
      message(FATAL_ERROR "the library-only install holds ${file}")
    endif()
  endforeach()
  if(NOT SHARED AND NOT EXISTS ${prefix}/${LIBDIR}/libtamrisol.a)
    message(FATAL_ERROR "no static libtamrisol.a in ${prefix}/${LIBDIR}")
  endif()

elseif(STEP STREQUAL "find_package")
  set(build ${WORK_DIR}/find_package)
  file(REMOVE_RECURSE ${build})
  run_or_fail("configuring the consumer" ${CMAKE_COMMAND}
    -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  file(STRINGS ${build}/CMakeCache.txt found_dir REGEX "^tamrisol_DIR:")
  if(NOT found_dir MATCHES "=${prefix}/")
    message(FATAL_ERROR "find_package found another tamrisol: ${found_dir}")
  endif()
  run_or_fail("building the consumer" ${CMAKE_COMMAND} --build ${build})
  check_consumer(${build}/consumer)

elseif(STEP STREQUAL "find_package_c")
  set(build ${WORK_DIR}/find_package_c)
  file(REMOVE_RECURSE ${build})
  run_or_fail("configuring the C consumer" ${CMAKE_COMMAND}
    -S ${SOURCE_DIR}_c -B ${build} -G ${GENERATOR}
    -DCMAKE_C_COMPILER=${C_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  run_or_fail("building the C consumer" ${CMAKE_COMMAND} --build ${build})
  check_consumer(${build}/consumer_c)

elseif(STEP STREQUAL "pkg_config")
  find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
  if(SHARED)
    run_or_fail("pkg-config" ${PKG_CONFIG} --cflags --libs tamrisol)
  else()
    run_or_fail("pkg-config" ${PKG_CONFIG} --static --cflags --libs tamrisol)
  endif()
  separate_arguments(flags UNIX_COMMAND "${last_output}")
  run_or_fail("pkg-config libdir" ${PKG_CONFIG} --variable=libdir tamrisol)
  string(STRIP "${last_output}" libdir)
  get_filename_component(libdir "${libdir}" REALPATH)
  set(build ${WORK_DIR}/pkg_config)
  file(REMOVE_RECURSE ${build})
  file(MAKE_DIRECTORY ${build})
  run_or_fail("compiling the consumer" ${CXX_COMPILER} -std=c++17 -Wall -Wextra -Werror
    ${SOURCE_DIR}/main.cpp ${flags} -Wl,-rpath,${libdir} -o ${build}/consumer)
  check_consumer(${build}/consumer)
  check_c_consumer_with_pkg_config(tamrisol ${build})

elseif(STEP STREQUAL "one_prefix")
  file(REMOVE_RECURSE ${WORK_DIR})
  # The static build last: it must leave the shared build's files alone.
  foreach(from ${SHARED_BUILD} ${STATIC_BUILD})
    run_or_fail("install of ${from}" ${CMAKE_COMMAND} --install ${from} --prefix ${prefix})
  endforeach()
  foreach(kind ON OFF "")
    set(build ${WORK_DIR}/find_package_${kind})
    set(choice "")
    if(NOT kind STREQUAL "")
      set(choice -DTAMRISOL_SHARED=${kind})
    endif()
    run_or_fail("configuring the consumer (${choice})" ${CMAKE_COMMAND}
      -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} ${choice}
      -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      -DCMAKE_PREFIX_PATH=${prefix}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
    run_or_fail("building the consumer (${choice})" ${CMAKE_COMMAND} --build ${build})
    set(SHARED ON)
    if(kind STREQUAL "OFF")
      set(SHARED OFF)
    endif()
    check_consumer(${build}/consumer)
  endforeach()
  find_program(PKG_CONFIG NAMES pkg-config pkgconf REQUIRED)
  set(ENV{PKG_CONFIG_PATH} ${prefix}/${LIBDIR}/pkgconfig)
  foreach(package tamrisol tamrisol-static)
    set(SHARED ON)
    set(static_flag "")
    if(package STREQUAL "tamrisol-static")
      set(SHARED OFF)
      set(static_flag --static)
    endif()
    run_or_fail("pkg-config ${package}" ${PKG_CONFIG} ${static_flag} --cflags --libs ${package})
    separate_arguments(flags UNIX_COMMAND "${last_output}")
    set(build ${WORK_DIR}/pkg_config_${package})
    file(MAKE_DIRECTORY ${build})
    run_or_fail("compiling the consumer (${package})" ${CXX_COMPILER} -std=c++17 -Wall -Wextra
      -Werror ${SOURCE_DIR}/main.cpp ${flags} -Wl,-rpath,${prefix}/${LIBDIR} -o ${build}/consumer)
    check_consumer(${build}/consumer)
    check_c_consumer_with_pkg_config(${package} ${build})
  endforeach()

else()
  message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
