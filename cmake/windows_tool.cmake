# The distributor's tool for Windows, qrxsfx-tool.exe: the Linux tool's sources
# with the Windows side of its platform layer, over the core's Win32 services,
# and libdeflate and liblzma compiled from their Debian source packages, which
# tools/fetch-source-package.sh unpacks under build/ (never into the tree).
set(QRX_LIBDEFLATE_SOURCE "" CACHE PATH "The unpacked libdeflate source package")
set(QRX_TOOL_OUTPUT_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Where qrxsfx-tool.exe goes")
if(NOT EXISTS ${QRX_LIBDEFLATE_SOURCE}/libdeflate.h)
  message(FATAL_ERROR "QRX_LIBDEFLATE_SOURCE must name the unpacked libdeflate source package")
endif()

# liblzma from the xz-utils source package, through its own CMake build (the
# static library only: no programs, no tests).
set(QRX_LIBLZMA_SOURCE "" CACHE PATH "The unpacked xz-utils source package")
if(NOT EXISTS ${QRX_LIBLZMA_SOURCE}/src/liblzma/api/lzma.h)
  message(FATAL_ERROR "QRX_LIBLZMA_SOURCE must name the unpacked xz-utils source package")
endif()
set(BUILD_SHARED_LIBS OFF)
set(BUILD_TESTING OFF CACHE BOOL "" FORCE)
add_subdirectory(${QRX_LIBLZMA_SOURCE} ${CMAKE_BINARY_DIR}/xz-utils EXCLUDE_FROM_ALL)

file(GLOB QRX_LIBDEFLATE_C ${QRX_LIBDEFLATE_SOURCE}/lib/*.c ${QRX_LIBDEFLATE_SOURCE}/lib/x86/*.c)
add_library(qrx_libdeflate STATIC ${QRX_LIBDEFLATE_C})
target_include_directories(qrx_libdeflate PUBLIC ${QRX_LIBDEFLATE_SOURCE})
target_compile_options(qrx_libdeflate PRIVATE -O2)

add_library(qrx_core STATIC ${QRX_CORE_SOURCES} ${QRX_WIN32_SOURCES})
target_include_directories(qrx_core PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(qrx_core PUBLIC UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
target_compile_options(qrx_core PRIVATE -O2)
target_link_libraries(qrx_core PRIVATE qrx_warnings)

file(GLOB QRX_TOOL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/qrxsfx/*.cpp)
list(FILTER QRX_TOOL_SOURCES EXCLUDE REGEX "_posix\\.cpp$")
add_executable(qrxsfx-tool ${QRX_TOOL_SOURCES})
target_include_directories(qrxsfx-tool PRIVATE ${CMAKE_SOURCE_DIR}/tools ${QRX_LIBLZMA_SOURCE}/src/liblzma/api)
target_compile_options(qrxsfx-tool PRIVATE -O2)
target_link_options(qrxsfx-tool PRIVATE -s)
target_link_libraries(qrxsfx-tool PRIVATE qrx_core qrx_libdeflate liblzma comctl32 comdlg32 ole32 oleaut32 uuid shell32
                      shlwapi gdiplus windowscodecs gdi32 advapi32 user32 bcrypt kernel32 qrx_warnings)
set_target_properties(qrxsfx-tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QRX_TOOL_OUTPUT_DIR})
