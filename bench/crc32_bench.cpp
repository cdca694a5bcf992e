// CRC-32 throughput: our bulk path (and its portable sliced path and the
// byte-at-a-time table) beside zlib's crc32 and libdeflate's libdeflate_crc32,
// all measured in this run over the same buffers, plus the ratios to them.
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_util.h"
#include "foundation/crc32.h"

namespace {

using CrcFn = std::function<std::uint32_t(const unsigned char*, std::size_t)>;

volatile std::uint32_t gSink;  // keeps the results alive

// MB/s over `passes` passes of `buffer` in chunks of `chunk` bytes (the
// extraction loop feeds the CRC one output buffer at a time).
double MegabytesPerSecond(const std::vector<unsigned char>& buffer, std::size_t chunk, int passes, const CrcFn& crc) {
  double seconds = qrx::bench::BestSeconds(5, [&] {
    std::uint32_t sum = 0;
    for (int pass = 0; pass < passes; ++pass) {
      for (std::size_t at = 0; at < buffer.size(); at += chunk) {
        std::size_t n = buffer.size() - at < chunk ? buffer.size() - at : chunk;
        sum ^= crc(buffer.data() + at, n);
      }
    }
    gSink = sum;
  });
  return static_cast<double>(buffer.size()) * passes / seconds / 1e6;
}

}  // namespace

int main() {
  std::vector<unsigned char> buffer(1 << 20);
  std::mt19937 random(2024);
  for (auto& b : buffer) b = static_cast<unsigned char>(random());
  std::printf("carry-less multiplication in use: %s\n", qrx::Crc32UsesClmul() ? "yes" : "no");

  const CrcFn ours = [](const unsigned char* p, std::size_t n) { return ~qrx::Crc32Update(0xFFFFFFFFu, p, n); };
  const CrcFn sliced = [](const unsigned char* p, std::size_t n) { return ~qrx::Crc32UpdateSliced(0xFFFFFFFFu, p, n); };
  const CrcFn table = [](const unsigned char* p, std::size_t n) { return ~qrx::Crc32UpdateByTable(0xFFFFFFFFu, p, n); };
  const CrcFn zlib = [](const unsigned char* p, std::size_t n) {
    return static_cast<std::uint32_t>(crc32(0, p, static_cast<uInt>(n)));
  };
  const CrcFn deflate = [](const unsigned char* p, std::size_t n) { return libdeflate_crc32(0, p, n); };
  if (ours(buffer.data(), buffer.size()) != deflate(buffer.data(), buffer.size())) {
    std::fprintf(stderr, "CRC mismatch against libdeflate\n");
    return 1;
  }

  struct Size { std::size_t chunk; const char* name; };
  for (Size size : {Size{std::size_t{1} << 20, "crc32 1MiB"}, Size{65536, "crc32 64KiB chunks"},
                    Size{4096, "crc32 4KiB chunks"}}) {
    double o = MegabytesPerSecond(buffer, size.chunk, 32, ours);
    double d = MegabytesPerSecond(buffer, size.chunk, 32, deflate);
    double z = MegabytesPerSecond(buffer, size.chunk, 8, zlib);
    qrx::bench::Record(size.name, "ours", o, "MB/s");
    qrx::bench::Record(size.name, "libdeflate", d, "MB/s");
    qrx::bench::Record(size.name, "zlib", z, "MB/s");
    qrx::bench::Record(size.name, "ours/libdeflate", o / d, "ratio");
    qrx::bench::Record(size.name, "ours/zlib", o / z, "ratio");
  }
  qrx::bench::Record("crc32 1MiB", "ours-sliced", MegabytesPerSecond(buffer, buffer.size(), 4, sliced), "MB/s");
  qrx::bench::Record("crc32 1MiB", "ours-table", MegabytesPerSecond(buffer, buffer.size(), 1, table), "MB/s");
  return 0;
}
