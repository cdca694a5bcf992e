// The language block's texts for message identifiers. No language block is
// loaded yet, so no identifier has an override.
#include "localisation/message_text.h"

namespace qrx {

bool LookUpMessageOverride(std::uint32_t, char16_t*, std::size_t) { return false; }

}  // namespace qrx
