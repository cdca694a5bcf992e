// The module's hot paths on their own, with no reference library, so that the
// same program builds natively and with the module's toolchain and flags (run
// under Wine): inflate on the streams inflate_bench made, LZMA on the members
// lzma_bench made, a stream of stored
// blocks (the plain copy through the window), CRC-32, AES counter mode,
// HMAC-SHA1, a whole AES-256 member and its key derivation. Each build writes
// its rows under its own subject; run-benchmarks.sh puts the two side by side.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench_util.h"
#include "engine/crypto/aes.h"
#include "engine/crypto/hmac_sha1.h"
#include "engine/crypto/pbkdf2.h"
#include "engine/crypto/sha1.h"
#include "engine/crypto/winzip_aes.h"
#include "engine/inflate.h"
#include "engine/inflate_memory.h"
#include "engine/inflate_tables.h"
#include "engine/lzma_decoder.h"
#include "foundation/crc32.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using qrx::bench::ReadFile;

namespace {

#ifdef _WIN32
const char* const kSubject = "module build under Wine";
#else
const char* const kSubject = "native build";
#endif
constexpr int kRounds = 7;
constexpr std::size_t kRun = 8192;  // the engine's input block

double MegabytesPerSecond(std::size_t bytes, double seconds) { return bytes / seconds / 1e6; }

std::uint32_t Crc(const Bytes& data) { return ~qrx::Crc32Update(0xFFFFFFFFu, data.data(), data.size()); }

// Decodes as the engine does: 8 KiB input pieces, CRC-32 of every flushed piece.
// Returns the best MB/s of output, or 0 when the output is wrong.
double InflateSpeed(const Bytes& stream, std::size_t outputSize, std::uint32_t expectedCrc) {
  qrx::MemoryInflateHost host(stream.data(), stream.size(), kRun);
  std::uint32_t crc = 0;
  host.onFlush = [&](const std::uint8_t* bytes, std::size_t count) { crc = qrx::Crc32Update(crc, bytes, count); };
  bool ok = true;
  const double seconds = qrx::bench::BestSeconds(kRounds, [&] {
    host.Reset(stream.data(), stream.size());
    crc = 0xFFFFFFFFu;
    ok = ok && qrx::Inflate(host, false) == qrx::InflateResult::kOk && ~crc == expectedCrc;
  });
  return ok ? MegabytesPerSecond(outputSize, seconds) : 0;
}

// The data as a Deflate stream of stored blocks of 65,535 bytes.
Bytes StoredStream(const Bytes& data) {
  Bytes out;
  for (std::size_t at = 0; at < data.size() || at == 0;) {
    const std::size_t length = std::min<std::size_t>(65535, data.size() - at);
    const bool last = at + length == data.size();
    out.push_back(last ? 1 : 0);  // BFINAL, BTYPE 00, then the byte boundary
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(~length));
    out.push_back(static_cast<std::uint8_t>(~length >> 8));
    out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + length));
    at += length;
    if (last) break;
  }
  return out;
}

void Row(const std::string& benchmark, double value, const char* unit) {
  if (value > 0) qrx::bench::Record(benchmark, kSubject, value, unit);
  else std::fprintf(stderr, "%s: wrong result\n", benchmark.c_str());
}

void InflateRows(const fs::path& dir) {
  for (const char* corpus : {"text", "source", "binary", "compressed"}) {
    const Bytes data = ReadFile(dir / (std::string(corpus) + ".corpus"));
    if (data.empty()) {
      std::printf("%s: no corpus in %s (inflate_bench makes it); skipped\n", corpus, dir.string().c_str());
      continue;
    }
    const std::uint32_t crc = Crc(data);
    for (int level : {1, 6, 9, 12}) {  // zlib's levels, then libdeflate's 12
      const Bytes stream = ReadFile(dir / (std::string(corpus) + ".L" + std::to_string(level) + ".deflate"));
      if (stream.empty()) continue;
      Row("hot path inflate " + std::string(corpus) + " L" + std::to_string(level),
          InflateSpeed(stream, data.size(), crc), "MB/s");
    }
    if (std::string(corpus) == "binary") {
      Row("hot path stored blocks", InflateSpeed(StoredStream(data), data.size(), crc), "MB/s");
    }
  }
}

// LZMA members (ZIP header, properties, stream) as lzma_bench left them.
void LzmaRows(const fs::path& dir) {
  for (const char* corpus : {"usr-share-doc", "programs", "windows-program"}) {
    const Bytes data = ReadFile(dir / (std::string(corpus) + ".corpus"));
    const Bytes member = ReadFile(dir / (std::string(corpus) + ".member"));
    if (data.empty() || member.empty()) {
      std::printf("%s: no LZMA member in %s (lzma_bench makes it); skipped\n", corpus, dir.string().c_str());
      continue;
    }
    const std::uint32_t expected = Crc(data);
    qrx::MemoryInflateHost host(member.data(), member.size(), kRun);
    std::uint32_t crc = 0;
    host.onFlush = [&](const std::uint8_t* bytes, std::size_t count) { crc = qrx::Crc32Update(crc, bytes, count); };
    bool ok = true;
    const double seconds = qrx::bench::BestSeconds(3, [&] {
      host.Reset(member.data(), member.size());
      crc = 0xFFFFFFFFu;
      ok = ok && qrx::DecodeLzma(host, data.size(), true) == qrx::InflateResult::kOk && ~crc == expected;
    });
    Row("hot path lzma " + std::string(corpus), ok ? MegabytesPerSecond(data.size(), seconds) : 0, "MB/s");
  }
}

const std::uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// MB/s of `body` run over `data` in kRun pieces.
double PiecewiseSpeed(Bytes& data, const std::function<void(std::uint8_t*, std::size_t)>& piece,
                      const std::function<void()>& start = [] {}, const std::function<void()>& end = [] {}) {
  const double seconds = qrx::bench::BestSeconds(kRounds, [&] {
    start();
    for (std::size_t at = 0; at < data.size(); at += kRun) piece(data.data() + at, kRun);
    end();
  });
  return MegabytesPerSecond(data.size(), seconds);
}

volatile std::uint32_t gSink;

void CryptoRows() {
  Bytes data(16u << 20);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  // The CRC over 64 KiB pieces, as the decoder flushes them.
  Row("hot path crc32 64KiB pieces", [&] {
    const double seconds = qrx::bench::BestSeconds(kRounds, [&] {
      std::uint32_t crc = 0xFFFFFFFFu;
      for (std::size_t at = 0; at < data.size(); at += 65536) crc = qrx::Crc32Update(crc, data.data() + at, 65536);
      gSink = crc;
    });
    return MegabytesPerSecond(data.size(), seconds);
  }(), "MB/s");

  for (int keyBytes : {16, 32}) {
    qrx::AesKey key;
    qrx::AesExpandKey(key, kKey, keyBytes);
    std::uint8_t counter[16] = {};
    Row("hot path aes" + std::to_string(keyBytes * 8) + " ctr",
        PiecewiseSpeed(data, [&](std::uint8_t* p, std::size_t n) { qrx::AesCtrXorBlocks(key, counter, p, n / 16); }),
        "MB/s");
  }

  qrx::HmacSha1Key macKey;
  qrx::HmacSha1SetKey(macKey, kKey, 32);
  qrx::HmacSha1 mac;
  Row("hot path hmac_sha1",
      PiecewiseSpeed(data, [&](std::uint8_t* p, std::size_t n) { qrx::HmacSha1Update(mac, p, n); },
                     [&] { qrx::HmacSha1Start(mac, macKey); },
                     [&] {
                       std::uint8_t code[20];
                       qrx::HmacSha1Finish(mac, code);
                       gSink = code[0];
                     }),
      "MB/s");

  // A whole AES-256 member: key derivation, then decryption with its MAC per block.
  qrx::WinZipAesState state{};
  const std::uint8_t salt[16] = {};
  Row("hot path aes256 member decrypt",
      PiecewiseSpeed(data, [&](std::uint8_t* p, std::size_t n) { qrx::AesDecryptRun(state, p, n); },
                     [&] {
                       std::uint8_t verifier[2];
                       qrx::DeriveAesKeys(state, 3, kKey, 8, salt, verifier);
                     },
                     [&] {
                       std::uint8_t code[10];
                       qrx::AesAuthenticationCode(state, code);
                       gSink = code[0];
                     }),
      "MB/s");

  constexpr int kDerivations = 200;
  std::uint8_t derived[66];
  const double seconds = qrx::bench::BestSeconds(kRounds, [&] {
    for (int i = 0; i < kDerivations; ++i) {
      qrx::Pbkdf2HmacSha1(kKey, 8, salt, sizeof salt, 1000, derived, sizeof derived, qrx::Sha1Compress());
    }
  });
  // Members per second, so that higher is better here too.
  Row("hot path pbkdf2 aes256 keys", kDerivations / seconds, "keys/s");
}

}  // namespace

int main() {
  const fs::path dir = qrx::bench::WorkFolder("inflate");
  std::printf("core paths, %s\n", kSubject);
  InflateRows(dir);
  LzmaRows(dir.parent_path() / "lzma");
  CryptoRows();
  qrx::ReleaseFixedTables();
  return 0;
}
