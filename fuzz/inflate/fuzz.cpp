// Differential fuzz target: arbitrary bytes go to our decoder and to zlib's raw
// inflate (with a 32 KiB dictionary of zeros, as our window starts zeroed). Both
// must reach the same verdict, and the same output where both succeed. The only
// verdicts allowed to differ are streams zlib refuses for code sets we accept on
// purpose: incomplete distance codes, and 30 or 31 distance codes or 287 or 288
// literal/length codes (rejected only when one of the extra codes is used).
// The first byte picks the size of the input pieces (bits 0-1) and, with bit 2,
// the portable fast loop; Deflate64 runs on the same bytes for memory safety
// only. The mutator also works on the decoded data (below), so that valid
// streams with all kinds of code tables keep coming.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/inflate.h"
#include "engine/inflate_memory.h"
#include "engine/inflate_tables.h"
#include "foundation/cpu_features.h"

namespace {

constexpr std::size_t kMaxOutput = 16u << 20;

struct ZlibVerdict {
  bool ok;
  const char* message;
  std::vector<std::uint8_t> output;
};

// zlib's verdict on the stream, and its output until it reaches `maxOutput`.
ZlibVerdict ZlibInflate(const std::uint8_t* data, std::size_t size, std::size_t maxOutput) {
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
  } while (status == Z_OK && z.avail_out == 0 && verdict.output.size() < maxOutput);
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

  qrx::ForcePortableCode((data[0] & 4) != 0);
  qrx::MemoryInflateHost ours(stream, streamSize, piece);
  bool tooLong = false;
  ours.onFlush = [&](const std::uint8_t* bytes, std::size_t count) {
    if (ours.output.size() < kMaxOutput) ours.output.insert(ours.output.end(), bytes, bytes + count);
    else tooLong = true;
  };
  const qrx::InflateResult result = qrx::Inflate(ours, false);
  const ZlibVerdict zlib = ZlibInflate(stream, streamSize, kMaxOutput);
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
  qrx::ForcePortableCode(false);
  return 0;
}

// libFuzzer's own mutation; absent (null) in the replay build, which never
// mutates.
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                                              std::size_t maxSize);

namespace {

constexpr std::size_t kMaxPlain = 1u << 20;

// What zlib decodes of the stream, as far as it gets.
std::vector<std::uint8_t> DecodedPart(const std::uint8_t* stream, std::size_t size) {
  return ZlibInflate(stream, size, kMaxPlain).output;
}

// Deflates `plain` with zlib, the level, strategy, window and memory level
// drawn from `rng`, sometimes changing them or flushing in the middle so that
// block kinds mix. Empty when the result would not fit in `maxSize`.
std::vector<std::uint8_t> Deflated(const std::vector<std::uint8_t>& plain, std::minstd_rand& rng,
                                   std::size_t maxSize) {
  static const int kStrategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  auto strategy = [&] { return kStrategies[rng() % 5]; };
  z_stream z{};
  if (deflateInit2(&z, static_cast<int>(rng() % 10), Z_DEFLATED, -static_cast<int>(9 + rng() % 7),
                   static_cast<int>(1 + rng() % 9), strategy()) != Z_OK) {
    return {};
  }
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(plain.size())) + 64);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const std::size_t cut = plain.empty() ? 0 : rng() % (plain.size() + 1);
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(cut);
  static const int kFlushes[] = {Z_NO_FLUSH, Z_SYNC_FLUSH, Z_FULL_FLUSH, Z_PARTIAL_FLUSH, Z_BLOCK};
  deflate(&z, kFlushes[rng() % 5]);
  if (rng() % 2) deflateParams(&z, static_cast<int>(rng() % 10), strategy());
  z.avail_in = static_cast<uInt>(plain.size() - cut);
  const int status = deflate(&z, Z_FINISH);
  out.resize(status == Z_STREAM_END ? z.total_out : 0);
  deflateEnd(&z);
  if (out.size() > maxSize) out.clear();
  return out;
}

}  // namespace

// Most mutations are libFuzzer's own, on the stream's bytes. One in four
// decodes the stream with zlib, mutates the decoded bytes and deflates them
// again with other parameters: a valid stream with new code tables.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  std::minstd_rand rng(seed);
  if (size < 2 || maxSize < 2 || rng() % 4 != 0) return LLVMFuzzerMutate(data, size, maxSize);
  std::vector<std::uint8_t> plain = DecodedPart(data + 1, size - 1);
  if (plain.empty()) plain.push_back(0);
  const std::size_t used = plain.size();
  plain.resize(std::min(kMaxPlain, used + used / 2 + 64));
  plain.resize(LLVMFuzzerMutate(plain.data(), used, plain.size()));
  const std::vector<std::uint8_t> stream = Deflated(plain, rng, maxSize - 1);
  if (stream.empty()) return LLVMFuzzerMutate(data, size, maxSize);
  std::memcpy(data + 1, stream.data(), stream.size());
  return stream.size() + 1;
}
