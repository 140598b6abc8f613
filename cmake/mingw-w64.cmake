# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads variant, g++-mingw-w64-x86-64-posix, which std::thread needs):
#   cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The programs are linked statically (the C++ runtime and the threads
# library included), so SHRBATCH.exe and shoalrun.exe run without any DLL
# beside them. The front end, the Python package, the tests and the
# benchmarks are off: they need libraries built for the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SHOALRUN_MINGW_TRIPLE x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${SHOALRUN_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${SHOALRUN_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${SHOALRUN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SHOALRUN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(SHOALRUN_FRONTEND OFF CACHE BOOL "Build the Qt desktop front end" FORCE)
set(SHOALRUN_TESTS OFF CACHE BOOL "Build the tests" FORCE)
set(SHOALRUN_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)
set(SHOALRUN_PYTHON OFF CACHE BOOL "Build the Python package shoalrun" FORCE)
