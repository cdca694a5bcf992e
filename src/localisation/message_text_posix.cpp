// Native build: the English texts of the string table, from the same row list
// the resource script uses.
#include <cstring>
#include <string_view>

#include "localisation/message_text.h"

namespace qrx {
namespace {

struct EnglishRow {
  std::uint32_t id;
  std::u16string_view text;
};

constexpr EnglishRow kEnglish[] = {
#define QRX_MESSAGE(name, id, text) {id, u"" text},
#include "localisation/message_rows.inc"
#undef QRX_MESSAGE
};

}  // namespace

void LoadBuiltInText(std::uint32_t id, char16_t* destination, std::size_t capacity) {
  if (capacity == 0) return;
  destination[0] = u'\0';
  for (const EnglishRow& row : kEnglish) {
    if (row.id != id) continue;
    std::size_t length = row.text.size() < capacity - 1 ? row.text.size() : capacity - 1;
    std::memcpy(destination, row.text.data(), length * sizeof(char16_t));
    destination[length] = u'\0';
    return;
  }
}

}  // namespace qrx
