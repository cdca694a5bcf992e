#include "qrxsfx/progress_line.h"

#include <cstdio>
#include <string>

#include "qrxsfx/tool_platform.h"

namespace qrxsfx {
namespace {

constexpr auto kFirstDrawAfter = std::chrono::milliseconds(1000);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(std::uint64_t totalFiles, std::uint64_t totalBytes, bool enabled)
    : totalFiles_(totalFiles), totalBytes_(totalBytes), enabled_(enabled && IsTerminal(stderr)),
      start_(Clock::now()) {}

void ProgressLine::Update(std::uint64_t filesDone, std::uint64_t bytesDone) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kFirstDrawAfter || (drawnWidth_ != 0 && now - lastDrawn_ < kRedrawEvery)) return;
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const unsigned percent =
      totalBytes_ == 0 ? 100u : static_cast<unsigned>(static_cast<double>(bytesDone) * 100.0 / totalBytes_);
  std::string line = "qrxsfx: " + std::to_string(filesDone) + " of " + std::to_string(totalFiles_) + " files, " +
                     Megabytes(bytesDone) + " of " + Megabytes(totalBytes_) + " MB (" + std::to_string(percent) +
                     "%), " + Megabytes(static_cast<std::uint64_t>(static_cast<double>(bytesDone) / seconds)) +
                     " MB/s";
  const std::size_t width = line.size();
  if (width < drawnWidth_) line.append(drawnWidth_ - width, ' ');
  std::fprintf(stderr, "\r%s", line.c_str());
  std::fflush(stderr);
  drawnWidth_ = width;
}

void ProgressLine::Finish() {
  if (drawnWidth_ == 0) return;
  std::fprintf(stderr, "\r%s\r", std::string(drawnWidth_, ' ').c_str());
  std::fflush(stderr);
  drawnWidth_ = 0;
}

}  // namespace qrxsfx
