// The build's progress line on standard error: files and bytes done, the
// percentage and the rate, redrawn in place. It appears only on a terminal
// and only once the build has taken about a second, so quick builds and logs
// stay clean; it is wiped when the build ends.
#pragma once

#include <chrono>
#include <cstdint>

namespace qrxsfx {

class ProgressLine {
 public:
  // `enabled` false shows nothing (--quiet); a standard error that is not a
  // terminal shows nothing either.
  ProgressLine(std::uint64_t totalFiles, std::uint64_t totalBytes, bool enabled);
  ~ProgressLine() { Finish(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::uint64_t filesDone, std::uint64_t bytesDone);
  // Wipes the line, so that what follows starts on a clean line.
  void Finish();

 private:
  using Clock = std::chrono::steady_clock;

  const std::uint64_t totalFiles_, totalBytes_;
  const bool enabled_;
  const Clock::time_point start_;
  Clock::time_point lastDrawn_{};
  std::size_t drawnWidth_ = 0;  // characters on the line now; 0: nothing shown
};

}  // namespace qrxsfx
