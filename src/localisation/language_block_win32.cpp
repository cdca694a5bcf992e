// Windows: after the file, a dialog resource named "RTL" in the module also
// asks for right to left, and right to left becomes the process's default
// layout before any window is created.
#include <windows.h>

#include "localisation/language_block.h"

namespace qrx {

void LoadLanguageBlock(const std::u16string& fileName, std::optional<std::uint64_t> end) {
  LoadLanguageBlockFile(fileName, end);
  if (FindResourceW(GetModuleHandleW(nullptr), L"RTL", RT_DIALOG)) Language().SetRightToLeft(true);
  if (Language().IsRightToLeft()) SetProcessDefaultLayout(LAYOUT_RTL);
}

}  // namespace qrx
