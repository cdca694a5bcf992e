// The decoder's output buffer over the host's circular window.
#include "engine/inflate_output.h"

#include <algorithm>
#include <cstring>

namespace qrx {

static_assert(InflateOutput::kAreaBytes % kWindowSize == 0, "flushed pieces keep the window's boundaries");

// The window as it was when the member started at position 0: its byte at
// position p is the one a distance of d reaches from member offset o when
// o - d wraps to p, so laid out in order behind the output it sits exactly d
// bytes back.
void InflateOutput::LoadHistory() {
  if (lowest_ == buffer_) return;
  std::memcpy(buffer_, window_, kWindowSize);
  lowest_ = buffer_;
}

void InflateOutput::FlushWholePieces() {
  while (static_cast<std::size_t>(next_ - flushed_) >= kWindowSize) {
    host_.FlushOutput(flushed_, kWindowSize);
    flushed_ += kWindowSize;
  }
}

void InflateOutput::Slide() {
  FlushWholePieces();
  std::memcpy(buffer_, End() - kWindowSize, kWindowSize);
  next_ = flushed_ = Start();
  lowest_ = buffer_;
  slid_ = true;
}

void InflateOutput::CopyCareful(std::size_t length, std::size_t distance) {
  if (distance > static_cast<std::size_t>(next_ - lowest_)) LoadHistory();
  if (length <= static_cast<std::size_t>(End() - next_) && length >= 3 && length <= 258 &&
      distance >= 1 && distance <= static_cast<std::size_t>(next_ - lowest_)) {
    // Room for the word copies' overrun in the slack behind the area.
    inflate_copy::CopyMatch(next_, distance, length);
    next_ += length;
    if (next_ == End()) Slide();
    return;
  }
  while (length > 0) {
    const std::size_t count = std::min(length, static_cast<std::size_t>(End() - next_));
    const std::uint8_t* src = next_ - distance;
    if (distance >= count) {
      std::memcpy(next_, src, count);
    } else {
      for (std::size_t i = 0; i < count; ++i) next_[i] = src[i];  // repeats its own output
    }
    next_ += count;
    length -= count;
    if (next_ == End()) Slide();
  }
}

void InflateOutput::Append(const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const std::size_t take = std::min(count, static_cast<std::size_t>(End() - next_));
    std::memcpy(next_, bytes, take);
    next_ += take;
    bytes += take;
    count -= take;
    if (next_ == End()) Slide();
  }
}

void InflateOutput::Finish(bool complete) {
  FlushWholePieces();
  if (complete) {
    host_.FlushOutput(flushed_, static_cast<std::size_t>(next_ - flushed_));
    flushed_ = next_;
  }
  // The window after the member: position p holds the last byte written at a
  // member offset o with o mod kWindowSize = p, or what it held before.
  const std::size_t written = static_cast<std::size_t>(next_ - Start());
  if (!slid_ && written < kWindowSize) {
    std::memcpy(window_, Start(), written);
    return;
  }
  const std::uint8_t* last = next_ - kWindowSize;  // the last 64 KiB, in order
  const std::size_t position = written % kWindowSize;
  std::memcpy(window_ + position, last, kWindowSize - position);
  std::memcpy(window_, last + kWindowSize - position, position);
}

}  // namespace qrx
