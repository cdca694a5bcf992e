// Decoding a Deflate or Deflate64 stream held in memory, handed to the decoder in
// pieces of a chosen size: for tests, the fuzz target and the benchmark.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/inflate.h"

namespace qrx {

class MemoryInflateHost final : public InflateHost {
 public:
  // pieceSize 0: the whole input as one piece.
  MemoryInflateHost(const std::uint8_t* data, std::size_t size, std::size_t pieceSize = 0);

  // Starts the next member at the beginning of new input; the window stays.
  void Reset(const std::uint8_t* data, std::size_t size);

  std::uint8_t* Window() override { return window_.data(); }
  std::uint8_t* Workspace() override { return workspace_.data(); }
  bool NextInput(const std::uint8_t** next, const std::uint8_t** end) override;
  void GiveBackInput(const std::uint8_t* next) override;
  void FlushOutput(const std::uint8_t* bytes, std::size_t count) override;
  void OnProgress() override { ++progressCalls; }
  void OnPumpMessages() override { ++pumpCalls; }
  bool IsCancelRequested() override;

  // Where flushed output goes; by default it is appended to `output`.
  std::function<void(const std::uint8_t*, std::size_t)> onFlush;
  // Asked by IsCancelRequested; by default never cancels.
  std::function<bool()> onCancelTest;

  std::vector<std::uint8_t> output;
  std::vector<std::size_t> flushSizes;
  std::size_t progressCalls = 0;
  std::size_t pumpCalls = 0;
  std::size_t cancelTests = 0;
  // Input bytes the decoder used (valid after Inflate returns).
  std::size_t consumed = 0;

 private:
  std::vector<std::uint8_t> window_;
  std::vector<std::uint8_t> workspace_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pieceSize_;
  std::size_t handedOut_ = 0;
};

}  // namespace qrx
