// UpperChar through the system's case mapping.
#include "foundation/text_char_class.h"

#include "foundation/text_system.h"

namespace qrx {

char16_t UpperChar(char16_t c) { return SystemUpperChar(c); }

}  // namespace qrx
