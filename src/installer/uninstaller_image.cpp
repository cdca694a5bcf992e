// Where the executable image ends inside the module file.
#include "installer/uninstaller_image.h"

#include <algorithm>

#include "engine/pe_format.h"
#include "engine/zip_format.h"

namespace qrx {

std::optional<std::uint64_t> ExecutableImageLength(const std::uint8_t* headers, std::size_t size,
                                                   std::uint64_t fileLength) {
  using zip::Get16;
  using zip::Get32;
  if (size < pe::kDosHeaderSize || Get16(headers) != pe::kDosSignature) return std::nullopt;
  const std::size_t signature = Get32(headers + pe::kDosLfanew);
  if (signature > size || size - signature < pe::kOptionalHeader || Get32(headers + signature) != pe::kPeSignature) {
    return std::nullopt;
  }
  const std::size_t sections = Get16(headers + signature + pe::kCoffSectionCount);
  const std::size_t table = signature + pe::kOptionalHeader + Get16(headers + signature + pe::kCoffOptionalHeaderSize);
  if (sections == 0 || table > size || (size - table) / pe::kSectionHeaderSize < sections) return std::nullopt;
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < sections; ++i) {
    const std::uint8_t* entry = headers + table + i * pe::kSectionHeaderSize;
    end = std::max<std::uint64_t>(end, std::uint64_t{Get32(entry + pe::kSectionRawPointer)} +
                                           Get32(entry + pe::kSectionRawSize));
  }
  if (end == 0 || end > fileLength) return std::nullopt;
  return end;
}

}  // namespace qrx
