// Decoding speed of LZMA members: our decoder (8 KiB input pieces, CRC-32 of
// every flushed piece, as the engine runs it) against liblzma's raw decoder
// (64 KiB output buffer reused, zlib's crc32 of each piece), on the same
// streams: liblzma's at preset 9 (what `qrxsfx build --method lzma` writes)
// of the documentation folder (text, much of it already gzipped), programs
// and a real Windows program from a package. The members are left beside the
// corpora for core_bench, which runs without liblzma in the module's build.
#include <lzma.h>
#include <zlib.h>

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
#include "engine/inflate_memory.h"
#include "engine/lzma_decoder.h"
#include "foundation/crc32.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using qrx::bench::BestOfRounds;
using qrx::bench::ReadFile;
using qrx::bench::WriteFile;

namespace {

constexpr int kRounds = 5;
constexpr std::size_t kMB = 1 << 20;
// Wine's HTML engine: a large Windows DLL that every machine with wine64 has.
constexpr char kWindowsProgram[] = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/mshtml.dll";

// The regular files under `root` in path order, concatenated up to `limit` bytes.
Bytes Gather(const std::string& root, std::size_t limit) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code sec;
    if (it->is_regular_file(sec) && !it->is_symlink(sec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  Bytes out;
  for (const auto& f : files) {
    if (out.size() >= limit) break;
    const Bytes b = ReadFile(f);
    out.insert(out.end(), b.begin(), b.begin() + static_cast<long>(std::min(b.size(), limit - out.size())));
  }
  return out;
}

lzma_options_lzma Preset9() {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 9);
  return options;
}

// liblzma's raw LZMA1 stream (with its end marker) of `data` at preset 9.
Bytes Encode(const Bytes& data) {
  lzma_options_lzma options = Preset9();
  const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  Bytes out(data.size() + data.size() / 2 + 4096);
  std::size_t written = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), out.data(), &written, out.size()) != LZMA_OK) {
    std::abort();
  }
  out.resize(written);
  return out;
}

// The method-14 member our decoder reads: ZIP LZMA header, properties, stream.
Bytes Member(const Bytes& stream) {
  lzma_options_lzma options = Preset9();
  const lzma_filter filter = {LZMA_FILTER_LZMA1, &options};
  std::uint8_t properties[5];
  if (lzma_properties_encode(&filter, properties) != LZMA_OK) std::abort();
  Bytes member(9 + stream.size());
  const std::uint8_t header[4] = {LZMA_VERSION_MAJOR, LZMA_VERSION_MINOR, 5, 0};
  std::copy(header, header + 4, member.begin());
  std::copy(properties, properties + 5, member.begin() + 4);
  std::copy(stream.begin(), stream.end(), member.begin() + 9);
  return member;
}

struct OursSubject {
  OursSubject(const Bytes& input, std::size_t size) : member(input), plainSize(size), host(input.data(), input.size(), 8192) {
    host.onFlush = [this](const std::uint8_t* bytes, std::size_t count) { crc = qrx::Crc32Update(crc, bytes, count); };
  }
  void Run() {
    host.Reset(member.data(), member.size());
    crc = 0xFFFFFFFF;
    if (qrx::DecodeLzma(host, plainSize, true) != qrx::InflateResult::kOk) std::abort();
    crc ^= 0xFFFFFFFF;
  }
  const Bytes& member;
  std::size_t plainSize;
  qrx::MemoryInflateHost host;
  std::uint32_t crc = 0;
};

struct LiblzmaSubject {
  explicit LiblzmaSubject(const Bytes& input) : stream(input), buffer(65536) {}
  void Run() {
    lzma_options_lzma options = Preset9();
    const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_raw_decoder(&z, filters) != LZMA_OK) std::abort();
    z.next_in = stream.data();
    z.avail_in = stream.size();
    uLong sum = crc32(0, nullptr, 0);
    lzma_ret status;
    do {
      z.next_out = buffer.data();
      z.avail_out = buffer.size();
      status = lzma_code(&z, LZMA_FINISH);
      if (status != LZMA_OK && status != LZMA_STREAM_END) std::abort();
      sum = crc32(sum, buffer.data(), static_cast<uInt>(buffer.size() - z.avail_out));
    } while (status != LZMA_STREAM_END);
    lzma_end(&z);
    crc = static_cast<std::uint32_t>(sum);
  }
  const Bytes& stream;
  Bytes buffer;
  std::uint32_t crc = 0;
};

}  // namespace

int main() {
  qrx::bench::StayOnThisProcessor();
  const fs::path dir = qrx::bench::WorkFolder("lzma");
  fs::create_directories(dir);

  struct Corpus {
    std::string name;
    std::function<Bytes()> make;
  };
  const std::vector<Corpus> corpora = {
      {"usr-share-doc", [] { return Gather("/usr/share/doc", 16 * kMB); }},
      {"programs", [] { return Gather("/usr/bin", 16 * kMB); }},
      {"windows-program", [] { return ReadFile(kWindowsProgram); }},
  };
  const char* filter = std::getenv("QRX_BENCH_FILTER");
  for (const Corpus& corpus : corpora) {
    if (filter != nullptr && corpus.name.find(filter) == std::string::npos) continue;
    const fs::path plainPath = dir / (corpus.name + ".corpus"), streamPath = dir / (corpus.name + ".lzma");
    const Bytes plain = fs::exists(plainPath) ? ReadFile(plainPath) : corpus.make();
    if (plain.empty()) {
      std::printf("corpus %s: nothing to read; skipped\n", corpus.name.c_str());
      continue;
    }
    if (!fs::exists(plainPath)) WriteFile(plainPath, plain);
    const Bytes stream = fs::exists(streamPath) ? ReadFile(streamPath) : Encode(plain);
    if (!fs::exists(streamPath)) WriteFile(streamPath, stream);
    std::printf("corpus %s: %zu bytes, %zu packed\n", corpus.name.c_str(), plain.size(), stream.size());

    const Bytes member = Member(stream);
    WriteFile(dir / (corpus.name + ".member"), member);
    OursSubject ours(member, plain.size());
    LiblzmaSubject liblzma(stream);
    const auto best = BestOfRounds(kRounds, {[&] { ours.Run(); }, [&] { liblzma.Run(); }});
    const std::uint32_t expected = static_cast<std::uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
    if (ours.crc != expected || liblzma.crc != expected) {
      std::fprintf(stderr, "lzma %s: wrong CRC\n", corpus.name.c_str());
      return 1;
    }
    const std::string bench = "lzma decode " + corpus.name;
    const double oursSpeed = plain.size() / best[0] / 1e6, liblzmaSpeed = plain.size() / best[1] / 1e6;
    qrx::bench::Record(bench, "ours", oursSpeed, "MB/s");
    qrx::bench::Record(bench, "liblzma", liblzmaSpeed, "MB/s");
    qrx::bench::Record(bench, "ours/liblzma", oursSpeed / liblzmaSpeed, "ratio");
    qrx::bench::Record(bench, "compression", static_cast<double>(stream.size()) / plain.size(), "ratio");
  }
  return 0;
}
