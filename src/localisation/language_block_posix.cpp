// Native build: the block comes from the file alone (there are no resources).
#include "localisation/language_block.h"

namespace qrx {

void LoadLanguageBlock(const std::u16string& fileName, std::optional<std::uint64_t> end) {
  LoadLanguageBlockFile(fileName, end);
}

}  // namespace qrx
