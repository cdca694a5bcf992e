// TextList: wide texts stored end to end in one buffer, each followed by a
// zero unit, with a read position for walking them in order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qrx {

class TextList {
 public:
  // Appends a copy of `text` (null counts as the empty text) and returns the
  // index in the buffer where the copy starts.
  std::size_t Append(const char16_t* text);
  std::size_t Append(std::u16string_view text);

  // The text at the read position, which then moves past it and its zero;
  // false (and `text` cleared) at the end of the buffer.
  bool ReadNext(std::u16string& text);

  void Rewind() { readPosition_ = 0; }
  void Clear();

  std::size_t Count() const { return count_; }
  // The text whose copy starts at `index` (as returned by Append).
  const char16_t* At(std::size_t index) const { return buffer_.c_str() + index; }

 private:
  std::u16string buffer_;  // texts end to end, each with its zero unit
  std::size_t count_ = 0;
  std::size_t readPosition_ = 0;  // index into buffer_, at most buffer_.size()
};

}  // namespace qrx
