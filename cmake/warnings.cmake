add_library(qrx_warnings INTERFACE)
target_compile_options(qrx_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wimplicit-fallthrough $<$<BOOL:${QRX_WERROR}>:-Werror>)
