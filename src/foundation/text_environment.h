// Expansion of %NAME% environment references in a text.
#pragma once

#include <string>

namespace qrx {

// Replaces `text` by its expansion and returns true; on any failure leaves
// `text` unchanged and returns false. Unknown names stay as written.
bool ExpandEnvironment(std::u16string& text);

}  // namespace qrx
