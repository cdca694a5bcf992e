// Differential fuzz target: arbitrary bytes go to our decoder and to zlib's raw
// inflate (with a 32 KiB dictionary of zeros, as our window starts zeroed). Both
// must reach the same verdict, and the same output where both succeed. The only
// verdicts allowed to differ are streams zlib refuses for code sets we accept on
// purpose: incomplete distance codes, and 30 or 31 distance codes or 287 or 288
// literal/length codes (rejected only when one of the extra codes is used).
// The first byte picks the size of the input pieces; Deflate64 runs on the same
// bytes for memory safety only.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/inflate.h"
#include "engine/inflate_memory.h"
#include "engine/inflate_tables.h"

namespace {

constexpr std::size_t kMaxOutput = 16u << 20;

struct ZlibVerdict {
  bool ok;
  const char* message;
  std::vector<std::uint8_t> output;
};

ZlibVerdict ZlibInflate(const std::uint8_t* data, std::size_t size) {
  z_stream z{};
  inflateInit2(&z, -15);
  static const std::vector<std::uint8_t> zeros(32768, 0);
  inflateSetDictionary(&z, zeros.data(), static_cast<uInt>(zeros.size()));
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = static_cast<uInt>(size);
  ZlibVerdict verdict{false, nullptr, {}};
  std::uint8_t buffer[65536];
  int status;
  do {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = inflate(&z, Z_NO_FLUSH);
    verdict.output.insert(verdict.output.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  } while (status == Z_OK && z.avail_out == 0 && verdict.output.size() < kMaxOutput);
  verdict.ok = status == Z_STREAM_END;
  verdict.message = z.msg;
  inflateEnd(&z);
  return verdict;
}

bool IsMessage(const char* message, const char* text) {
  return message != nullptr && std::strcmp(message, text) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::size_t kPieces[4] = {0, 1, 7, 8192};
  const std::size_t piece = kPieces[data[0] & 3];
  const std::uint8_t* stream = data + 1;
  const std::size_t streamSize = size - 1;

  qrx::MemoryInflateHost ours(stream, streamSize, piece);
  bool tooLong = false;
  ours.onFlush = [&](const std::uint8_t* bytes, std::size_t count) {
    if (ours.output.size() < kMaxOutput) ours.output.insert(ours.output.end(), bytes, bytes + count);
    else tooLong = true;
  };
  const qrx::InflateResult result = qrx::Inflate(ours, false);
  const ZlibVerdict zlib = ZlibInflate(stream, streamSize);
  if (!tooLong && zlib.output.size() < kMaxOutput) {
    const bool oursOk = result == qrx::InflateResult::kOk;
    if (oursOk && zlib.ok) {
      if (ours.output != zlib.output) __builtin_trap();
    } else if (oursOk != zlib.ok) {
      const bool accepted = oursOk && (IsMessage(zlib.message, "invalid distances set") ||
                                       IsMessage(zlib.message, "too many length or distance symbols"));
      if (!accepted) __builtin_trap();
    }
  }

  qrx::MemoryInflateHost ours64(stream, streamSize, piece);
  ours64.onFlush = [](const std::uint8_t*, std::size_t) {};
  qrx::Inflate(ours64, true);
  qrx::ReleaseFixedTables();
  return 0;
}
