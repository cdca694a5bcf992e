# Source lists, written once. A file's suffix decides where it goes:
#   *_win32.cpp  Windows only (the product's platform layer and the user interface)
#   *_posix.cpp  native only (the platform layer that lets the core run on Linux)
#   other *.cpp  the portable core, built by both
# The module's entry point is kept out of the library so tests can link it, and
# so is the module's stand-in for the runtime's demangler (module only).
set(QRX_MODULE_MAIN ${CMAKE_SOURCE_DIR}/src/startup/module_main_win32.cpp)
set(QRX_MODULE_ONLY ${QRX_MODULE_MAIN} ${CMAKE_SOURCE_DIR}/src/startup/module_demangle_win32.cpp
    ${CMAKE_SOURCE_DIR}/src/startup/module_library_errors_win32.cpp ${CMAKE_SOURCE_DIR}/src/startup/module_runtime_win32.cpp)
file(GLOB_RECURSE QRX_ALL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
set(QRX_CORE_SOURCES)
set(QRX_WIN32_SOURCES)
set(QRX_POSIX_SOURCES)
foreach(f IN LISTS QRX_ALL_SOURCES)
  if(f IN_LIST QRX_MODULE_ONLY)
  elseif(f MATCHES "_win32\\.cpp$")
    list(APPEND QRX_WIN32_SOURCES ${f})
  elseif(f MATCHES "_posix\\.cpp$")
    list(APPEND QRX_POSIX_SOURCES ${f})
  else()
    list(APPEND QRX_CORE_SOURCES ${f})
  endif()
endforeach()

file(GLOB_RECURSE QRX_NATIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*_test.cpp)
file(GLOB_RECURSE QRX_WIN32_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win32/*_test.cpp)
file(GLOB QRX_FUZZ_TARGETS CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/fuzz/*)
list(FILTER QRX_FUZZ_TARGETS EXCLUDE REGEX "\\.(cpp|h|md)$")
