// Arbitrary module bytes through the whole language-block path: the marker
// search, the text, the parser, every lookup the module makes, each message
// text used as a format, and the SIZE arithmetic. The first two bytes give a
// count of filler bytes put in front (up to 16383, so blocks reach across the
// first search edge), the third the largest piece one read returns; the rest
// is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/text_format.h"
#include "localisation/dialog_scale.h"
#include "localisation/identifier_table.h"
#include "localisation/language_block.h"
#include "localisation/language_block_writer.h"
#include "localisation/language_markers.h"
#include "localisation/message_text.h"

namespace {

qrx::ReadAtFunction ReaderOver(const std::vector<std::uint8_t>& file, std::size_t piece) {
  return [&file, piece](std::uint64_t position, std::uint8_t* buffer, std::size_t size) -> std::size_t {
    if (position >= file.size()) return 0;
    std::size_t count = std::min({size, piece, static_cast<std::size_t>(file.size() - position)});
    std::memcpy(buffer, file.data() + position, count);
    return count;
  };
}

void CheckPlace(const std::vector<std::uint8_t>& file, std::size_t piece) {
  auto whole = qrx::FindLanguageBlock(ReaderOver(file, SIZE_MAX));
  auto pieces = qrx::FindLanguageBlock(ReaderOver(file, piece));
  if (whole.has_value() != pieces.has_value()) __builtin_trap();
  if (!whole) return;
  if (whole->start != pieces->start || whole->utf16 != pieces->utf16) __builtin_trap();
  // The place found holds the marker of the form found.
  const qrx::LanguageMarkers& markers = qrx::Markers();
  const std::uint8_t* at = file.data() + whole->start;
  const std::size_t left = file.size() - whole->start;
  const bool ok = whole->utf16 ? left >= markers.wide_marker.size() &&
                                     std::memcmp(at, markers.wide_marker.data(), markers.wide_marker.size()) == 0
                               : left >= markers.byte_marker.size() &&
                                     std::memcmp(at, markers.byte_marker.data(), markers.byte_marker.size()) == 0;
  if (!ok) __builtin_trap();
}

void UseEveryLookUp() {
  const qrx::LanguageBlock& block = qrx::Language();
  char16_t text[1024];
  for (const qrx::IdentifierRow& row : qrx::IdentifierTable()) {
    for (std::size_t capacity : {std::size_t{1024}, std::size_t{3}, std::size_t{1}}) {
      if (block.LookUpByKey(row.name, text, capacity) && std::char_traits<char16_t>::length(text) >= capacity) {
        __builtin_trap();
      }
    }
    if (qrx::RowPrefix(row) == "s") {
      if (qrx::LookUpMessageOverride(row.number, text, 1024)) {
        // As the module uses them: texts, a number. (The formatter itself
        // has its own target; this shows a block's text reaches nothing else.)
        (void)qrx::FormatText(text, u"name.txt", u"C:\\Folder", 4u);
      }
    } else if (row.number == 0 && row.name.ends_with(":SIZE") && block.LookUpByKey(row.name, text, 1024)) {
      if (auto scale = qrx::ParseDialogScale(text)) {
        if (scale->width_percent <= 0 || scale->height_percent <= 0) __builtin_trap();
        qrx::Placement dialog = qrx::ScaledDialog({{100, 100, 800, 600}, 694, 470}, *scale);
        qrx::Placement child = qrx::ScaledChild({150, 200, 300, 230}, {100, 100, 800, 600}, 7, 28, *scale, true, 90);
        if (dialog.width < 0 || dialog.width > qrx::kMaxWindowCoordinate || child.height < 0) __builtin_trap();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t filler = (data[0] | (data[1] << 8)) & 0x3FFF;
  const std::size_t piece = data[2] == 0 ? SIZE_MAX : data[2];
  std::vector<std::uint8_t> file(filler, 0x90);
  file.insert(file.end(), data + 3, data + size);

  CheckPlace(file, piece);
  qrx::LoadLanguageBlockFrom(ReaderOver(file, piece));
  UseEveryLookUp();
  qrx::Language().Clear();

  // The writer's output is always found where it was put.
  std::vector<std::uint8_t> image(filler % 4096, 0x90);
  const std::size_t imageSize = image.size();
  if (qrx::AppendLanguageBlock(image, {data + 3, size - 3}).ok) {
    auto place = qrx::FindLanguageBlock(ReaderOver(image, SIZE_MAX));
    if (!place || place->start != imageSize) __builtin_trap();
  }
  return 0;
}
