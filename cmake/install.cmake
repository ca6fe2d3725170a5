# What `cmake --install` puts in the prefix for C and C++ users of the
# solver: the library tamrisol, the headers tamri/cobyla.h (C) and
# tamri/cobyla.hpp (C++, with the parts it includes), a CMake package
# (find_package(tamrisol) -> tamrisol::tamrisol), a pkg-config file and
# the licence.
# Everything is in the component "tamrisol". A shared and a static build
# may be installed into one prefix: each has its own targets file, which
# the package config picks from, and its own pkg-config file
# (tamrisol.pc for the shared library, tamrisol-static.pc for the static
# one, which also takes tamrisol.pc when no shared library is there).
include(CMakePackageConfigHelpers)
if(TAMRI_SHARED)
  set(TAMRISOL_KIND shared)
else()
  set(TAMRISOL_KIND static)
endif()

set(TAMRISOL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tamrisol)
set(TAMRISOL_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS tamrisol EXPORT tamrisolTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT tamrisol
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT tamrisol
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tamrisol)
install(FILES
  ${PROJECT_SOURCE_DIR}/solver/include/tamri/cobyla.h
  ${PROJECT_SOURCE_DIR}/solver/include/tamri/cobyla.hpp
  ${PROJECT_SOURCE_DIR}/solver/include/tamri/solve.hpp
  ${PROJECT_SOURCE_DIR}/solver/include/tamri/journal.hpp
  ${PROJECT_SOURCE_DIR}/solver/include/tamri/multistart.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tamri COMPONENT tamrisol)

install(EXPORT tamrisolTargets
  NAMESPACE tamrisol::
  FILE tamrisolTargets-${TAMRISOL_KIND}.cmake
  DESTINATION ${TAMRISOL_CMAKE_DIR} COMPONENT tamrisol)
configure_package_config_file(
  ${CMAKE_CURRENT_LIST_DIR}/tamrisolConfig.cmake.in
  ${PROJECT_BINARY_DIR}/cmake/tamrisolConfig.cmake
  INSTALL_DESTINATION ${TAMRISOL_CMAKE_DIR})
# The soname carries what must match (TAMRI_SOVERSION): the major
# version, and the minor one while the major is 0.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(tamrisol_compatibility SameMinorVersion)
else()
  set(tamrisol_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/cmake/tamrisolConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY ${tamrisol_compatibility})
install(FILES
  ${PROJECT_BINARY_DIR}/cmake/tamrisolConfig.cmake
  ${PROJECT_BINARY_DIR}/cmake/tamrisolConfigVersion.cmake
  DESTINATION ${TAMRISOL_CMAKE_DIR} COMPONENT tamrisol)

# The .pc file locates the prefix from its own place (pcfiledir), so it
# stays right under `cmake --install --prefix` and when the tree is moved.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TAMRISOL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
  set(TAMRISOL_PC_LIBDIR "${CMAKE_INSTALL_FULL_LIBDIR}")
  set(TAMRISOL_PC_INCLUDEDIR "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
else()
  file(RELATIVE_PATH pc_to_prefix /prefix/${TAMRISOL_PKGCONFIG_DIR} /prefix)
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(TAMRISOL_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  set(TAMRISOL_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(TAMRISOL_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
# A static library's users compile without the import declarations, and
# a C program's link names the C++ runtime the library needs. The runtime
# goes in Libs, not only Libs.private: this file describes nothing but the
# archive, so `pkg-config --libs` without --static must link a C program.
if(TAMRI_SHARED)
  set(TAMRISOL_PC_CFLAGS "")
  set(TAMRISOL_PC_LIBS_PRIVATE "")
  set(TAMRISOL_PC_NAME tamrisol)
  set(TAMRISOL_PC_LIBS "-ltamrisol")
else()
  set(TAMRISOL_PC_CFLAGS " -DTAMRI_STATIC")
  set(TAMRISOL_PC_LIBS_PRIVATE "")
  set(TAMRISOL_PC_NAME tamrisol-static)
  # The archive by its path: beside a shared libtamrisol the linker would
  # take that one for -ltamrisol.
  set(TAMRISOL_PC_LIBS "\${libdir}/${CMAKE_STATIC_LIBRARY_PREFIX}tamrisol${CMAKE_STATIC_LIBRARY_SUFFIX} -lstdc++ -lm")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/tamrisol.pc.in
  ${PROJECT_BINARY_DIR}/cmake/${TAMRISOL_PC_NAME}.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/cmake/${TAMRISOL_PC_NAME}.pc
  DESTINATION ${TAMRISOL_PKGCONFIG_DIR} COMPONENT tamrisol)
if(NOT TAMRI_SHARED)
  # tamrisol.pc too, unless a shared build installed its own there.
  install(CODE "
    set(pc \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TAMRISOL_PKGCONFIG_DIR}/tamrisol.pc\")
    set(static_pc TRUE)
    if(EXISTS \"\${pc}\")
      file(STRINGS \"\${pc}\" static_pc REGEX TAMRI_STATIC)
    endif()
    if(static_pc)
      message(STATUS \"Installing: \${pc}\")
      configure_file(\"${PROJECT_BINARY_DIR}/cmake/tamrisol-static.pc\" \"\${pc}\" COPYONLY)
    endif()" COMPONENT tamrisol)
endif()

# The licence (BSD-3-Clause) goes with the binaries, as its clause 2 asks.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tamrisol COMPONENT tamrisol)
