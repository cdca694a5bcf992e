// TextList storage.
#include "foundation/text_list.h"

namespace qrx {

// Append only grows the shared buffer and ReadNext only moves its own position, so texts appended
// during a walk are still reached by it.
std::size_t TextList::Append(const char16_t* text) {
  return Append(text != nullptr ? std::u16string_view(text) : std::u16string_view());
}

std::size_t TextList::Append(std::u16string_view text) {
  // An embedded zero would make ReadNext see two texts where one was counted.
  std::size_t zero = text.find(u'\0');
  if (zero != std::u16string_view::npos) text = text.substr(0, zero);
  std::size_t start = buffer_.size();
  buffer_.append(text);
  buffer_.push_back(u'\0');
  ++count_;
  return start;
}

bool TextList::ReadNext(std::u16string& text) {
  text.clear();
  if (readPosition_ >= buffer_.size()) return false;
  // Always found, because Append ends each text with a zero.
  std::size_t zero = buffer_.find(u'\0', readPosition_);
  text.assign(buffer_, readPosition_, zero - readPosition_);
  readPosition_ = zero + 1;
  return true;
}

void TextList::Clear() {
  buffer_.clear();
  count_ = 0;
  readPosition_ = 0;
}

}  // namespace qrx
