# Cross-build for 64-bit Windows with Debian's mingw-w64 toolchain:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The tests of such a build run under wine (tests/windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMRI_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model: C++11 threads in the standard library.
find_program(CMAKE_C_COMPILER NAMES ${TAMRI_MINGW_TRIPLET}-gcc-posix ${TAMRI_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${TAMRI_MINGW_TRIPLET}-g++-posix ${TAMRI_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${TAMRI_MINGW_TRIPLET}-windres)
# Libraries and packages come from the toolchain's root, and from any
# root given with -DCMAKE_FIND_ROOT_PATH (an installed tamrisol, say).
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TAMRI_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC does not align the stack for 32-byte AVX values on Windows: the
# assembler turns its aligned vector moves into unaligned ones, so that
# the AVX2 kernels cannot fault on a spill.
set(CMAKE_C_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-muse-unaligned-vector-move")
