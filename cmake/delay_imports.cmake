# Delay-load import libraries for the module. Its static import table names
# kernel32 and the C run time only; every other system DLL in QRX_SYSTEM_LIBS
# is imported through a delay-load library made here from the toolchain's own
# import library, so that DLL is loaded on first use, after the start-up's DLL
# check has narrowed the search path (the loader hook is in
# src/foundation/system_dll_win32.cpp). uuid holds GUID data only.
find_program(QRX_NM NAMES x86_64-w64-mingw32-nm REQUIRED)
find_program(QRX_DLLTOOL NAMES x86_64-w64-mingw32-dlltool REQUIRED)
set(QRX_STATIC_IMPORTS kernel32 uuid)

set(QRX_DELAY_OUTPUTS)
foreach(name IN LISTS QRX_SYSTEM_LIBS)
  if(name IN_LIST QRX_STATIC_IMPORTS)
    continue()
  endif()
  set(implib ${CMAKE_FIND_ROOT_PATH}/lib/lib${name}.a)
  set(delaylib ${CMAKE_BINARY_DIR}/delay/lib${name}_delay.a)
  add_custom_command(OUTPUT ${delaylib}
    COMMAND ${CMAKE_SOURCE_DIR}/tools/make-delay-import.sh ${QRX_NM} ${QRX_DLLTOOL} ${implib} ${name}.dll ${delaylib}
    DEPENDS ${implib} ${CMAKE_SOURCE_DIR}/tools/make-delay-import.sh
    COMMENT "delay-load import library for ${name}.dll"
    VERBATIM)
  list(APPEND QRX_DELAY_OUTPUTS ${delaylib})
endforeach()
# What the module links instead of QRX_SYSTEM_LIBS: the delay-load libraries first.
set(QRX_MODULE_IMPORTS ${QRX_DELAY_OUTPUTS} ${QRX_STATIC_IMPORTS})
add_custom_target(qrx_delay_imports DEPENDS ${QRX_DELAY_OUTPUTS})
