// Where the decoder writes a member: a linear buffer that keeps 64 KiB of
// history behind an output area, so that matches copy without wrapping and
// whole-word copies may run past their end. Outside the decoder the history
// lives in the host's circular window, which this class keeps exact: a member
// starts at window position 0, reaches back into what earlier members left
// there, and leaves the window as if every byte had gone through it. Output
// goes to FlushOutput in pieces of 65,536 bytes and a final partial piece, as
// the window would have handed it out. Internal to the decoder.
//
//   buffer: [ history, kWindowSize | output area, kAreaBytes | slack ]
//            ^Lowest() after a slide  ^Start()                ^End()
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/inflate.h"
#include "engine/inflate_copy.h"

namespace qrx {

class InflateOutput {
 public:
  // Output between two slides, in whole windows so that flushed pieces keep the
  // window's boundaries.
  static constexpr std::size_t kAreaBytes = 4 * kWindowSize;
  // Room behind the area for the fast loop's word copies.
  static constexpr std::size_t kSlackBytes = 64;
  static_assert(kSlackBytes > inflate_copy::kCopyOverrun);
  static_assert(kWindowSize + kAreaBytes + kSlackBytes == kInflateWorkspaceSize);

  // `buffer` is the host's workspace and `window` its window.
  InflateOutput(InflateHost& host, std::uint8_t* buffer, std::uint8_t* window)
      : host_(host), window_(window), buffer_(buffer), next_(Start()), flushed_(Start()),
        lowest_(Start()) {}

  std::uint8_t* Start() const { return buffer_ + kWindowSize; }
  std::uint8_t* End() const { return buffer_ + kWindowSize + kAreaBytes; }
  // The next byte to write, in [Start(), End()); End() only until Slide().
  std::uint8_t*& Next() { return next_; }
  // The first byte a match may copy from: the member's first output byte until
  // the window's history is loaded behind it (LoadHistory), else the history's.
  const std::uint8_t* Lowest() const { return lowest_; }

  void LoadHistory();
  // Hands every whole piece not yet flushed to FlushOutput, as soon as it is
  // complete, while it is still in the cache.
  void FlushWholePieces();
  // Where the next piece will be whole.
  std::uint8_t* NextFlushBoundary() const { return flushed_ + kWindowSize; }
  // With Next() at End(): flushes the area and moves its last 64 KiB into the
  // history, so that Next() starts over at Start().
  void Slide();

  void Put(std::uint8_t byte) {
    *next_++ = byte;
    if (next_ == End()) Slide();
  }
  // Copies length bytes from distance (1..kWindowSize) back, byte by byte where
  // they overlap, sliding when the area fills.
  void CopyCareful(std::size_t length, std::size_t distance);
  // Copies count bytes from outside the buffer.
  void Append(const std::uint8_t* bytes, std::size_t count);

  // Ends the member: flushes every whole piece not yet flushed, and the final
  // partial piece too when the member is complete; then writes the history back
  // into the window.
  void Finish(bool complete);

 private:
  InflateHost& host_;
  std::uint8_t* const window_;
  std::uint8_t* const buffer_;
  std::uint8_t* next_;
  std::uint8_t* flushed_;       // output before it has gone to FlushOutput
  const std::uint8_t* lowest_;
  bool slid_ = false;           // the history holds this member's output
};

}  // namespace qrx
