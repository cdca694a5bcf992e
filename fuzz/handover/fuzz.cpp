// Arbitrary received hand-over messages. A message that decodes must be
// exactly what the encoder makes of the decoded hand-over (followed by bytes
// that are not read); one that does not must leave the hand-over untouched.
// The receiver's size rule never lets a message pass its limit.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "startup/handover_message.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qrx::ElevationHandover handover;
  handover.command_line = u"before";
  handover.password_block.fill(0x5A);
  if (qrx::DecodeHandover(data, size, handover)) {
    std::vector<std::uint8_t> again = qrx::EncodeHandover(handover);
    if (again.size() > size || std::memcmp(again.data(), data, again.size()) != 0) __builtin_trap();
  } else {
    if (handover.command_line != u"before" || handover.password_block[1023] != 0x5A) __builtin_trap();
  }

  // The same bytes arriving in chunks whose sizes the input's first byte picks.
  const std::size_t limit = size / 2;
  const std::size_t step = size == 0 ? 1 : (data[0] % 64) + 1;
  std::vector<std::uint8_t> received;
  for (std::size_t at = 0; at < size; at += step) {
    const std::size_t count = size - at < step ? size - at : step;
    const std::size_t before = received.size();
    const bool taken = qrx::AppendWithinLimit(received, data + at, count, limit);
    if (taken != (before + count <= limit)) __builtin_trap();
    if (!taken) break;
  }
  if (received.size() > limit) __builtin_trap();
  return 0;
}
