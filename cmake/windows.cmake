# The module, the Windows unit tests and the test driver, cross-built with mingw-w64.
set(QRX_SYSTEM_LIBS comctl32 comdlg32 ole32 oleaut32 uuid shell32 shlwapi gdiplus
    windowscodecs gdi32 advapi32 user32 kernel32)

# Built for size: the core and the module share these flags. No -fdata-sections:
# for PE targets GCC then puts zero-initialised variables into .data$ sections,
# so every large static buffer would be stored as zeros in the file instead of
# taking room only in .bss. No type information for dynamic_cast or typeid
# (nothing uses them; a thrown type keeps its own). No early inlining: it
# copies the string destructor and other small members into hundreds of call
# sites; the inliner that runs later still takes what pays for itself (10 KB
# less in all). The hot paths get it back with their speed flags.
set(QRX_SIZE_FLAGS -Oz -ffunction-sections -fno-rtti -fno-early-inlining)
# The module is optimised as one program at link time: a quarter smaller than
# the same code linked file by file (inlining across files, code that no path
# reaches left out), at the same speed; each function keeps the optimisation
# level of its source file. The objects also carry ordinary code, so that the
# test programs, which link the same library without it, link as before. One
# partition: GCC 12 fails with an internal error when it splits this program.
set(QRX_LTO_COMPILE_FLAGS -flto -ffat-lto-objects)
set(QRX_LTO_LINK_FLAGS -flto -flto-partition=one)
# Links a program as one optimised whole (the module, and the benchmark of its
# hot paths, which must be built as the module is).
function(qrx_link_optimised target)
  target_link_options(${target} PRIVATE ${QRX_SIZE_FLAGS} ${QRX_LTO_LINK_FLAGS})
  set_target_properties(${target} PROPERTIES QRX_LTO ON)
endfunction()
# Every other program and DLL links the ordinary code. Without -fno-lto the
# linker would optimise any program that links the core across files: slower,
# and in more than one partition (see above). Run when the whole build is
# known, so a program added anywhere later is covered too.
function(qrx_link_others_plainly)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(optimised ${target} QRX_LTO)
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" AND NOT optimised)
      target_link_options(${target} PRIVATE -fno-lto)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL qrx_link_others_plainly)
# The hot paths are built for speed all the same: decoding, the checksum and
# the ciphers, which touch every byte (the source flags come after -Oz). The
# code that hands them a block at a time is cold: its size counts, not its speed.
set(QRX_SPEED_FLAGS -O2 CACHE STRING "Optimisation of the module's hot paths")
set(QRX_SPEED_SOURCES ${QRX_CORE_SOURCES})
list(FILTER QRX_SPEED_SOURCES INCLUDE REGEX
     "/(inflate[a-z_]*|decoding_table|lzma_decoder|crc32[a-z_]*)\\.cpp$|/crypto/(aes[a-z_]*|sha1[a-z_]*|hmac_sha1|winzip_aes|traditional_cipher)\\.cpp$")
set_source_files_properties(${QRX_SPEED_SOURCES} PROPERTIES COMPILE_OPTIONS "${QRX_SPEED_FLAGS};-fearly-inlining")

# The module's runtime is the compiler's win32-thread variant: the process has
# one thread, and the posix variant's runtime brings a pthread library (about
# 23 KB) for thread-safe statics and the exception state. A target made with
# the toolchain's default (posix) variant can still link the core: the two
# variants share the compiler and the C++ ABI, and the core uses no thread
# support of the library (the module's link, which has no pthread library,
# proves it).
function(qrx_use_win32_threads target)
  set(launcher ${CMAKE_SOURCE_DIR}/tools/mingw-thread-variant.sh win32)
  set_target_properties(${target} PROPERTIES C_COMPILER_LAUNCHER "${launcher}" CXX_COMPILER_LAUNCHER "${launcher}"
                                             CXX_LINKER_LAUNCHER "${launcher}")
endfunction()

add_library(qrx_core STATIC ${QRX_CORE_SOURCES} ${QRX_WIN32_SOURCES})
target_include_directories(qrx_core PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(qrx_core PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_compile_options(qrx_core PRIVATE ${QRX_SIZE_FLAGS} ${QRX_LTO_COMPILE_FLAGS})
target_link_libraries(qrx_core PRIVATE qrx_warnings)
qrx_use_win32_threads(qrx_core)
# The system DLLs: the module imports them with delay (see delay_imports.cmake),
# tests and tools import them the ordinary way through this library.
add_library(qrx_system_imports INTERFACE)
target_link_libraries(qrx_system_imports INTERFACE ${QRX_SYSTEM_LIBS})
include(${CMAKE_CURRENT_LIST_DIR}/delay_imports.cmake)

add_executable(qrxsfx WIN32 ${QRX_MODULE_ONLY} ${CMAKE_SOURCE_DIR}/src/resources/qrxsfx.rc)
target_compile_options(qrxsfx PRIVATE ${QRX_SIZE_FLAGS} ${QRX_LTO_COMPILE_FLAGS})
target_link_options(qrxsfx PRIVATE -municode -mwindows -Wl,--gc-sections -s)
qrx_link_optimised(qrxsfx)
target_link_libraries(qrxsfx PRIVATE qrx_core ${QRX_MODULE_IMPORTS} qrx_warnings)
add_dependencies(qrxsfx qrx_delay_imports)
qrx_use_win32_threads(qrxsfx)
set_target_properties(qrxsfx PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# The resource script embeds these files: a changed picture or icon rebuilds it.
set(QRX_RC_DIR ${CMAKE_SOURCE_DIR}/src/resources)
# The manifest goes in compacted (generated/manifest.xml, found before the
# source's own through the include path).
set(QRX_COMPACT_MANIFEST ${CMAKE_BINARY_DIR}/generated/manifest.xml)
add_custom_command(OUTPUT ${QRX_COMPACT_MANIFEST}
  COMMAND ${CMAKE_COMMAND} -DIN=${QRX_RC_DIR}/manifest.xml -DOUT=${QRX_COMPACT_MANIFEST}
          -P ${CMAKE_CURRENT_LIST_DIR}/compact_manifest.cmake
  DEPENDS ${QRX_RC_DIR}/manifest.xml ${CMAKE_CURRENT_LIST_DIR}/compact_manifest.cmake
  VERBATIM)
add_custom_target(qrx_compact_manifest DEPENDS ${QRX_COMPACT_MANIFEST})
add_dependencies(qrxsfx qrx_compact_manifest)
set_source_files_properties(${QRX_RC_DIR}/qrxsfx.rc PROPERTIES
  OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/src/localisation/message_rows.inc;${QRX_RC_DIR}/side96.png;${QRX_RC_DIR}/side192.png;${QRX_RC_DIR}/qrxsfx.ico;${QRX_COMPACT_MANIFEST};${QRX_RC_DIR}/version.h")
target_include_directories(qrxsfx PRIVATE ${CMAKE_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR}/src/resources ${CMAKE_SOURCE_DIR}/src)

add_custom_command(TARGET qrxsfx POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E echo "module size: $<TARGET_FILE:qrxsfx>"
  COMMAND stat -c "%s bytes" $<TARGET_FILE:qrxsfx>
  VERBATIM)

# GoogleTest from Debian's sources, built with the cross compiler.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest googletest EXCLUDE_FROM_ALL)

if(QRX_WIN32_TESTS)
  # The module's resources too, so tests read the real string table.
  add_executable(qrx_win32_tests ${QRX_WIN32_TESTS} ${CMAKE_SOURCE_DIR}/src/resources/qrxsfx.rc)
  target_include_directories(qrx_win32_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/resources ${CMAKE_SOURCE_DIR}/tests
                             ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(qrx_win32_tests PRIVATE qrx_core qrx_system_imports GTest::gtest_main qrx_warnings)
  # gtest_main supplies main(), so this program is not built with -municode.
  add_test(NAME win32_unit COMMAND qrx_win32_tests --gtest_brief=1)
  set_tests_properties(win32_unit PROPERTIES TIMEOUT 600)
endif()

add_executable(qrx-driver ${CMAKE_SOURCE_DIR}/tests/driver/driver_win32.cpp)
target_compile_definitions(qrx-driver PRIVATE UNICODE _UNICODE NOMINMAX)
target_link_options(qrx-driver PRIVATE -municode)
target_link_libraries(qrx-driver PRIVATE ole32 uuid user32 kernel32 qrx_warnings)

# A DLL that does nothing, planted by the DLL-check tests where a wrong load would find it.
add_library(qrx-plain-dll SHARED ${CMAKE_SOURCE_DIR}/tests/dll/plain_dll_win32.cpp)
set_target_properties(qrx-plain-dll PROPERTIES PREFIX "")
target_link_options(qrx-plain-dll PRIVATE -static -s)
target_link_libraries(qrx-plain-dll PRIVATE kernel32 qrx_warnings)

# End-to-end tests of the module under Wine; each test module is one CTest entry.
# The setup program of the end-to-end tests: records how it was started.
add_executable(qrx-recorder WIN32 ${CMAKE_SOURCE_DIR}/tests/recorder/recorder_win32.cpp)
target_compile_definitions(qrx-recorder PRIVATE UNICODE _UNICODE NOMINMAX)
target_compile_options(qrx-recorder PRIVATE -Os)
target_link_options(qrx-recorder PRIVATE -municode -s)
target_link_libraries(qrx-recorder PRIVATE kernel32 qrx_warnings)

file(GLOB QRX_E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
foreach(t IN LISTS QRX_E2E_TESTS)
  get_filename_component(name ${t} NAME_WE)
  add_test(NAME e2e_${name}
    COMMAND /usr/bin/python3 -m unittest -v ${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/e2e)
  set_tests_properties(e2e_${name} PROPERTIES TIMEOUT 900
    ENVIRONMENT "QRX_BUILD=${CMAKE_BINARY_DIR};QRX_SOURCE=${CMAKE_SOURCE_DIR}")
endforeach()
set_property(DIRECTORY PROPERTY TEST_INCLUDE_FILES "")

# The engine's command-line harness, also as a Windows program for the engine's
# end-to-end tests under Wine.
if(EXISTS ${CMAKE_SOURCE_DIR}/tools/qrx-unpack/main.cpp)
  add_executable(qrx-unpack ${CMAKE_SOURCE_DIR}/tools/qrx-unpack/main.cpp)
  target_link_libraries(qrx-unpack PRIVATE qrx_core qrx_system_imports qrx_warnings)
endif()

# The hot paths' benchmark, built like the module, for running under Wine.
add_executable(core_bench ${CMAKE_SOURCE_DIR}/bench/core_bench.cpp ${CMAKE_SOURCE_DIR}/bench/bench_util.cpp)
target_include_directories(core_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench)
target_compile_options(core_bench PRIVATE ${QRX_SIZE_FLAGS} ${QRX_LTO_COMPILE_FLAGS})
qrx_link_optimised(core_bench)
target_link_libraries(core_bench PRIVATE qrx_core qrx_warnings)
qrx_use_win32_threads(core_bench)

# The start-up floors of wine_bench.py: an empty program and a hidden window.
add_executable(qrx-startup-floor WIN32 ${CMAKE_SOURCE_DIR}/bench/startup_floor_win32.cpp)
target_compile_definitions(qrx-startup-floor PRIVATE UNICODE _UNICODE)
target_compile_options(qrx-startup-floor PRIVATE -Os)
target_link_options(qrx-startup-floor PRIVATE -municode -s)
target_link_libraries(qrx-startup-floor PRIVATE user32 kernel32 qrx_warnings)
