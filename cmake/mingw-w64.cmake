# Cross toolchain: mingw-w64; executables run through wine64. The posix-thread
# variant builds by default (the test programs and tools use std::thread); the
# module and its core take the win32-thread variant (cmake/windows.cmake,
# qrx_use_win32_threads), whose runtime needs no pthread library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  x86_64-w64-mingw32-windres)
# The archiver with the compiler's plugin, for libraries of link-time-optimised objects.
set(CMAKE_AR     /usr/bin/x86_64-w64-mingw32-gcc-ar-posix)
set(CMAKE_RANLIB /usr/bin/x86_64-w64-mingw32-gcc-ranlib-posix)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static runtime: no libstdc++, libgcc or winpthread DLLs beside the module.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Debian's wine64 package does not put the loader on PATH.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
