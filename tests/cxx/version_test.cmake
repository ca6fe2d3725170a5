# Every copy of the version agrees with the one place it is stated,
# tamri/cobyla.h (which CMake read into VERSION): the Scilab toolbox's
# DESCRIPTION (ATOMS), the Octave package's DESCRIPTION, and the
# pkg-config file of this build.
# Run with cmake -P. Inputs: VERSION, SOURCE_TREE, PC (the .pc file made).
set(wrong "")
foreach(file ${SOURCE_TREE}/DESCRIPTION ${SOURCE_TREE}/octave/DESCRIPTION ${PC})
  file(STRINGS ${file} lines REGEX "^Version: ")
  if(NOT lines STREQUAL "Version: ${VERSION}")
    string(APPEND wrong "  ${file}: '${lines}'\n")
  endif()
endforeach()
if(NOT wrong STREQUAL "")
  message(FATAL_ERROR "these copies of the version are not ${VERSION} (tamri/cobyla.h):\n${wrong}")
endif()
