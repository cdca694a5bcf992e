// The release behind every ComRef.
#include "foundation/com_ref_win32.h"

namespace qrx {

void ReleaseComReference(IUnknown* held) {
  if (held != nullptr) held->Release();
}

}  // namespace qrx
