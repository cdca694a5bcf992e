# The portable core on Linux: unit tests, fuzz targets, benchmarks and qrx-unpack.
if(QRX_SANITIZE OR QRX_FUZZ)
  set(QRX_SAN_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${QRX_SAN_FLAGS})
  add_link_options(${QRX_SAN_FLAGS})
endif()
if(QRX_COVERAGE)
  add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
  add_link_options(-fprofile-instr-generate)
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

add_library(qrx_core STATIC ${QRX_CORE_SOURCES} ${QRX_POSIX_SOURCES})
target_include_directories(qrx_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(qrx_core PRIVATE qrx_warnings)

if(QRX_FUZZ)
  # libFuzzer builds: one binary per fuzz/<target>/fuzz.cpp, run on its corpus for a short time.
  # The core carries the coverage counters too, so the fuzzer is guided by the code under test.
  target_compile_options(qrx_core PRIVATE -fsanitize=fuzzer-no-link)
  foreach(dir IN LISTS QRX_FUZZ_TARGETS)
    get_filename_component(name ${dir} NAME)
    add_executable(fuzz_${name} ${dir}/fuzz.cpp)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE qrx_core qrx_warnings)
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
    set(fuzz_target fuzz_${name})
    if(EXISTS ${dir}/link.cmake)
      include(${dir}/link.cmake)
    endif()
    # The time comes from QRX_FUZZ_SECONDS when the test runs (the Makefile
    # sets it), and so does ctest's time limit (--timeout).
    add_test(NAME fuzz_${name}
      COMMAND ${CMAKE_SOURCE_DIR}/tools/run-fuzz.sh $<TARGET_FILE:fuzz_${name}> ${dir}/corpus
              ${CMAKE_BINARY_DIR}/corpus/${name})
  endforeach()
  return()
endif()

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

find_package(ZLIB REQUIRED)
find_library(LIBDEFLATE_LIBRARY deflate REQUIRED)
find_library(LIBLZMA_LIBRARY lzma REQUIRED)

# The distributor's tool: a thin front over the core, plus a ZIP writer on
# libdeflate. Everything but its main() is a library, so the tests link it too.
find_package(Threads REQUIRED)
file(GLOB QRX_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/qrxsfx/*.cpp)
list(REMOVE_ITEM QRX_TOOL_SOURCES ${CMAKE_SOURCE_DIR}/tools/qrxsfx/main.cpp)
list(FILTER QRX_TOOL_SOURCES EXCLUDE REGEX "_win32\\.cpp$")
add_library(qrxsfx_tool STATIC ${QRX_TOOL_SOURCES})
target_include_directories(qrxsfx_tool PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(qrxsfx_tool PUBLIC qrx_core ${LIBDEFLATE_LIBRARY} ${LIBLZMA_LIBRARY} Threads::Threads PRIVATE qrx_warnings)
add_executable(qrxsfx ${CMAKE_SOURCE_DIR}/tools/qrxsfx/main.cpp)
target_link_libraries(qrxsfx PRIVATE qrxsfx_tool qrx_warnings)

if(QRX_NATIVE_TESTS)
  add_executable(qrx_tests ${QRX_NATIVE_TESTS})
  target_include_directories(qrx_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tests/support)
  target_link_libraries(qrx_tests PRIVATE qrx_core qrxsfx_tool GTest::gtest_main ZLIB::ZLIB ${LIBDEFLATE_LIBRARY} ${LIBLZMA_LIBRARY} qrx_warnings)
  target_compile_definitions(qrx_tests PRIVATE QRX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(qrx_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endif()

# Every fuzz target also builds with a replay driver, so each corpus runs in every test build.
foreach(dir IN LISTS QRX_FUZZ_TARGETS)
  get_filename_component(name ${dir} NAME)
  add_executable(replay_${name} ${dir}/fuzz.cpp ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(replay_${name} PRIVATE qrx_core qrx_warnings)
  target_include_directories(replay_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(EXISTS ${dir}/link.cmake)
    set(fuzz_target replay_${name})
    include(${dir}/link.cmake)
  endif()
  add_test(NAME replay_${name} COMMAND replay_${name} ${dir}/corpus)
endforeach()

# The include rule between the folders of src/ (tests/layers/layers.py says
# which); the sanitizer build checks the same files, so it runs here only.
if(NOT QRX_SANITIZE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME layers COMMAND ${Python3_EXECUTABLE} -m unittest -v test_layers
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/layers)
  set_tests_properties(layers PROPERTIES ENVIRONMENT "QRX_SOURCE=${CMAKE_SOURCE_DIR}")
  # The paths the architecture page and the contributing guide name exist.
  add_test(NAME doc_paths COMMAND ${Python3_EXECUTABLE} -m unittest -v test_doc_paths
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/docs)
  set_tests_properties(doc_paths PROPERTIES ENVIRONMENT "QRX_SOURCE=${CMAKE_SOURCE_DIR}")
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/qrx-unpack/main.cpp)
  add_executable(qrx-unpack ${CMAKE_SOURCE_DIR}/tools/qrx-unpack/main.cpp)
  target_link_libraries(qrx-unpack PRIVATE qrx_core qrx_warnings)
endif()

# The engine's archive cases by name (make_archives.py --list) for the test that
# runs each of them, through the engine and through qrx-unpack. Configuring
# again when the maker changes keeps the list current.
if(QRX_NATIVE_TESTS AND TARGET qrx-unpack)
  set(QRX_ARCHIVE_MAKER ${CMAKE_SOURCE_DIR}/tests/engine/make_archives.py)
  execute_process(COMMAND python3 ${QRX_ARCHIVE_MAKER} --list OUTPUT_VARIABLE QRX_ENGINE_CASES
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" " " QRX_ENGINE_CASES "${QRX_ENGINE_CASES}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QRX_ARCHIVE_MAKER})
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/unit/engine/engine_archives_test.cpp PROPERTIES
    COMPILE_DEFINITIONS "QRX_ENGINE_CASES=\"${QRX_ENGINE_CASES}\";QRX_UNPACK=\"$<TARGET_FILE:qrx-unpack>\"")
  add_dependencies(qrx_tests qrx-unpack)
endif()

# The tool as a distributor runs it, checked with independent ZIP readers.
# Not in the sanitizer build: these run the tool on gigabytes, and its code is
# covered there by the unit tests.
if(NOT QRX_SANITIZE)
  file(GLOB QRX_TOOL_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/tool/test_*.py)
  foreach(t IN LISTS QRX_TOOL_TESTS)
    get_filename_component(name ${t} NAME_WE)
    add_test(NAME tool_${name} COMMAND /usr/bin/python3 -m unittest -v ${name}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/tool)
    set_tests_properties(tool_${name} PROPERTIES TIMEOUT 900
      ENVIRONMENT "QRX_NATIVE_BUILD=${CMAKE_BINARY_DIR};QRX_SOURCE=${CMAKE_SOURCE_DIR}")
  endforeach()
else()
  # Hostile installers through verify, list and check, under the sanitizers too.
  add_test(NAME tool_test_hostile_installers COMMAND /usr/bin/python3 -m unittest -v test_hostile_installers
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/tool)
  set_tests_properties(tool_test_hostile_installers PROPERTIES TIMEOUT 900
    ENVIRONMENT "QRX_NATIVE_BUILD=${CMAKE_BINARY_DIR};QRX_SOURCE=${CMAKE_SOURCE_DIR};QRX_SANITIZED=ON")
endif()

if(NOT QRX_SANITIZE)
  find_package(OpenSSL)
  file(GLOB QRX_BENCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
  foreach(b IN LISTS QRX_BENCHES)
    get_filename_component(name ${b} NAME_WE)
    add_executable(${name} ${b} ${CMAKE_SOURCE_DIR}/bench/bench_util.cpp)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
    target_compile_options(${name} PRIVATE -O2)
    target_link_libraries(${name} PRIVATE qrx_core ZLIB::ZLIB ${LIBDEFLATE_LIBRARY} ${LIBLZMA_LIBRARY} OpenSSL::Crypto qrx_warnings)
  endforeach()
endif()
