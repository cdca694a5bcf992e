// In-memory host for the decoder.
#include "engine/inflate_memory.h"

#include <algorithm>

namespace qrx {

// Hands a borrowed byte array to the decoder piece by piece and gathers what it flushes, so the
// array must outlive the decoding. The window starts zeroed, and Reset leaves it, the collected
// output and the call counters as they are.
MemoryInflateHost::MemoryInflateHost(const std::uint8_t* data, std::size_t size,
                                     std::size_t pieceSize)
    : window_(kWindowSize, 0), workspace_(kInflateWorkspaceSize), data_(data), size_(size), pieceSize_(pieceSize) {}

void MemoryInflateHost::Reset(const std::uint8_t* data, std::size_t size) {
  data_ = data;
  size_ = size;
  handedOut_ = 0;
  consumed = 0;
}

bool MemoryInflateHost::NextInput(const std::uint8_t** next, const std::uint8_t** end) {
  if (handedOut_ >= size_) return false;
  const std::size_t piece = pieceSize_ == 0 ? size_ - handedOut_
                                            : std::min(pieceSize_, size_ - handedOut_);
  *next = data_ + handedOut_;
  handedOut_ += piece;
  *end = data_ + handedOut_;
  // Counts the whole piece as used until GiveBackInput corrects it.
  consumed = handedOut_;
  return true;
}

void MemoryInflateHost::GiveBackInput(const std::uint8_t* next) {
  // An offset from the start of data_, not from the current piece: 10 bytes handed out with 3
  // unused gives 7.
  consumed = static_cast<std::size_t>(next - data_);
}

void MemoryInflateHost::FlushOutput(const std::uint8_t* bytes, std::size_t count) {
  flushSizes.push_back(count);
  if (onFlush) {
    onFlush(bytes, count);
  } else {
    output.insert(output.end(), bytes, bytes + count);
  }
}

bool MemoryInflateHost::IsCancelRequested() {
  ++cancelTests;
  return onCancelTest ? onCancelTest() : false;
}

}  // namespace qrx
