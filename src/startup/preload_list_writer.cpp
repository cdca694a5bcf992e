// Finding and patching the preload-list field; encoding a list.
#include "startup/preload_list_writer.h"

#include <algorithm>
#include <cstring>

#include "foundation/system_dll.h"
#include "foundation/text_char_class.h"
#include "startup/preload_list.h"

namespace qrx {
namespace {

constexpr char kShippedField[kPreloadFieldSize + 1] = "xlistpos";
// More digits would not fit the field; eight fill it with no zero byte behind them, which
// PreloadListOffset accepts.
constexpr std::uint64_t kLargestFieldNumber = 99999999;  // eight digits

void AppendUnit(std::vector<std::uint8_t>& out, char16_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

}  // namespace

std::optional<std::size_t> FindPreloadField(std::span<const std::uint8_t> image) {
  const auto* value = reinterpret_cast<const std::uint8_t*>(kShippedField);
  auto first = std::search(image.begin(), image.end(), value, value + kPreloadFieldSize);
  if (first == image.end()) return std::nullopt;
  // A second occurrence makes it unclear which one is the field, so neither is chosen.
  if (std::search(first + 1, image.end(), value, value + kPreloadFieldSize) != image.end()) return std::nullopt;
  return static_cast<std::size_t>(first - image.begin());
}

bool WritePreloadField(std::span<std::uint8_t> image, std::size_t fieldOffset, std::uint64_t listOffset) {
  if (listOffset == 0 || listOffset > kLargestFieldNumber) return false;
  // The first test keeps the subtraction from wrapping: with an offset of 100 in a 50-byte image,
  // the unsigned difference would be huge and pass.
  if (fieldOffset > image.size() || image.size() - fieldOffset < kPreloadFieldSize) return false;
  char digits[kPreloadFieldSize] = {};
  std::size_t count = 0;
  // The digits come out last first: 409600 is stored as "006904" and then reversed. The zeros left
  // in the array overwrite the rest of the shipped text and end the number for the reader.
  for (std::uint64_t rest = listOffset; rest != 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
  std::reverse(digits, digits + count);
  std::memcpy(image.data() + fieldOffset, digits, kPreloadFieldSize);
  return true;
}

std::optional<std::vector<std::uint8_t>> EncodePreloadList(const std::vector<std::u16string>& names) {
  std::vector<std::uint8_t> out;
  for (const std::u16string& name : names) {
    // A double quote inside a name would upset the quoting that keeps a name with blanks in one
    // token.
    if (!IsBareDllName(name) || name.find(u'"') != std::u16string::npos) return std::nullopt;
    const bool quote = std::any_of(name.begin(), name.end(), IsBlank);
    if (!out.empty()) AppendUnit(out, u' ');
    if (quote) AppendUnit(out, u'"');
    for (char16_t unit : name) AppendUnit(out, unit);
    if (quote) AppendUnit(out, u'"');
  }
  AppendUnit(out, 0);
  // The zero unit counts too, leaving 16382 units for names, quotes and spaces. A longer list is
  // refused rather than cut, since the reader would stop in the middle of a name.
  if (out.size() > kPreloadListMaxBytes) return std::nullopt;
  return out;
}

}  // namespace qrx
