// Decoding speed of raw Deflate streams: our decoder (8 KiB input pieces, 64 KiB
// window, CRC-32 of every flushed piece) against zlib's inflate (64 KiB output
// buffer reused, crc32 of each piece) and libdeflate (whole buffer, its CRC), on
// a corpus of text, source, binaries and compressed files made at zlib levels
// 1, 6 and 9 and at libdeflate's level 12; ours and libdeflate also without
// the CRC (the decoder alone); and Deflate64 streams made by 7z, for which
// only ours runs.
#include <libdeflate.h>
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
#include "engine/inflate.h"
#include "engine/inflate_memory.h"
#include "engine/inflate_tables.h"
#include "foundation/crc32.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using qrx::bench::BestOfRounds;
using qrx::bench::ReadFile;
using qrx::bench::WriteFile;

namespace {

constexpr int kRounds = 9;

// Concatenates the files under `roots` that `accept` takes, in path order, up to `limit` bytes.
template <typename Accept>
Bytes Gather(const std::vector<std::string>& roots, std::size_t limit, Accept accept) {
  std::vector<fs::path> files;
  // A root that can't be opened gives the end iterator at once and adds nothing. An error midway
  // ends the walk of that root only; the files found so far are kept.
  for (const auto& root : roots) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) break;
      std::error_code sec;
      // is_regular_file follows symbolic links, so the second test is what keeps linked files out,
      // whose bytes could otherwise enter the corpus twice.
      if (it->is_regular_file(sec) && !it->is_symlink(sec) && accept(it->path())) files.push_back(it->path());
    }
  }
  // Directory order is unspecified. Sorting the paths of all roots together makes the result, and
  // the point where the limit cuts it, the same for the same files.
  std::sort(files.begin(), files.end());
  Bytes out;
  for (const auto& f : files) {
    if (out.size() >= limit) break;
    Bytes b = ReadFile(f);
    // Only the last file is cut: with a limit of 10, 7 bytes gathered and a file of 5, it adds 3.
    // The check above keeps the subtraction from wrapping below zero.
    out.insert(out.end(), b.begin(), b.begin() + static_cast<long>(std::min(b.size(), limit - out.size())));
  }
  return out;
}

// The match is exact and case-sensitive, on the last suffix with its dot: "a.tar.gz" gives ".gz".
// An empty string in the list takes files without an extension.
bool HasExtension(const fs::path& p, std::initializer_list<const char*> exts) {
  const std::string e = p.extension().string();
  for (const char* x : exts) {
    if (e == x) return true;
  }
  return false;
}

Bytes ZlibDeflate(const Bytes& data, int level) {
  z_stream z{};
  // Negative window bits ask zlib for a raw stream, without its header and trailer, with a 32 KiB
  // window.
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // The bound is asked for after the init because it depends on the level and window set there.
  // With that much room, the single Z_FINISH call below can write the whole stream.
  Bytes out(deflateBound(&z, data.size()));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::uint32_t Le32(const Bytes& b, std::size_t at) {
  // The top byte is cast before its shift: as a promoted int, a byte of 0x80 or more would be
  // shifted into the sign bit. The bytes 50 4b 05 06 give 0x06054b50.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t Le16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

// The packed data of the first member of a ZIP file, found through the central directory.
Bytes FirstMemberData(const Bytes& zip) {
  // The end record takes 22 bytes when the archive has no comment, so this is the last place it
  // can start; the scan goes backwards past a comment, if there is one.
  std::size_t end = zip.size() - 22;
  while (end > 0 && Le32(zip, end) != 0x06054b50) --end;
  const std::size_t central = Le32(zip, end + 16);
  // The packed size comes from the central entry, since a local header may leave it zero and put
  // it after the data.
  const std::size_t packed = Le32(zip, central + 20);
  const std::size_t local = Le32(zip, central + 42);
  // A local header is 30 fixed bytes, then the name and the extra field. Both lengths are read
  // from the local header because its extra field may differ from the central one: at offset 0,
  // with a name of 8 and no extra field, the data starts at 38.
  const std::size_t data = local + 30 + Le16(zip, local + 26) + Le16(zip, local + 28);
  return Bytes(zip.begin() + static_cast<long>(data), zip.begin() + static_cast<long>(data + packed));
}

// A raw stream made by 7z for `data` with the given method, cached in `dir`.
Bytes SevenZipStream(const fs::path& dir, const std::string& name, const Bytes& data, const char* method) {
  const fs::path zip = dir / (name + "." + method + ".zip");
  // The cache goes by name and method only and isn't compared with `data`, so these files must be
  // deleted whenever the corpus of that name changes.
  if (!fs::exists(zip)) {
    const fs::path input = dir / (name + ".raw");
    WriteFile(input, data);
    const std::string command = std::string("cd '") + dir.string() + "' && 7z a -tzip -mm=" + method +
                                " -mx=9 '" + zip.filename().string() + "' '" + input.filename().string() +
                                "' >/dev/null";
    // An empty result tells main to skip the Deflate64 part for this corpus.
    if (std::system(command.c_str()) != 0) return {};
    fs::remove(input);
  }
  return FirstMemberData(ReadFile(zip));
}

double MegabytesPerSecond(std::size_t bytes, double seconds) { return bytes / seconds / 1e6; }

std::uint32_t ZlibCrc(const Bytes& data) {
  return static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// Ours, as the engine runs it: input in 8 KiB pieces, CRC of every flushed
// window (without `withCrc`, the pieces are only counted).
struct OursSubject {
  // The host's callback captures `this` and `stream` is only a reference, so a subject must stay
  // where it was built and its input must outlive it.
  OursSubject(const Bytes& input, bool deflate64, bool withCrc = true)
      : stream(input), isDeflate64(deflate64), host(input.data(), input.size(), 8192) {
    if (withCrc) {
      host.onFlush = [this](const std::uint8_t* bytes, std::size_t count) {
        crc = qrx::Crc32Update(crc, bytes, count);
      };
    } else {
      host.onFlush = [this](const std::uint8_t*, std::size_t count) { produced += count; };
    }
  }
  // Everything a run changes is set back first, so one subject can be timed over and over.
  void Run() {
    host.Reset(stream.data(), stream.size());
    host.flushSizes.clear();
    // Crc32Update works on the bare register, so the all-ones start and the final inversion are
    // done here; zlib's crc32 does both itself. Without the CRC the two cancel out to 0, and only
    // `produced` tells anything.
    crc = 0xFFFFFFFF;
    produced = 0;
    if (qrx::Inflate(host, isDeflate64) != qrx::InflateResult::kOk) std::abort();
    crc ^= 0xFFFFFFFF;
  }
  const Bytes& stream;
  bool isDeflate64;
  qrx::MemoryInflateHost host;
  std::uint32_t crc = 0;
  std::size_t produced = 0;
};

// zlib writing into a reused 64 KiB buffer, crc32 of each piece.
struct ZlibSubject {
  explicit ZlibSubject(const Bytes& input) : stream(input), buffer(65536) {}
  void Run() {
    z_stream z{};
    // The state is set up and freed within every run, so zlib's time includes it, whereas
    // libdeflate's decompressor is allocated once in its constructor.
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    uLong sum = crc32(0, nullptr, 0);
    int status;
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      status = inflate(&z, Z_NO_FLUSH);
      // A truncated stream ends here too: when inflate can make no progress it returns
      // Z_BUF_ERROR, so the loop can't spin forever.
      if (status != Z_OK && status != Z_STREAM_END) std::abort();
      // What avail_out leaves unused isn't output: 65036 left of 65536 means a piece of 500 bytes.
      sum = crc32(sum, buffer.data(), static_cast<uInt>(buffer.size() - z.avail_out));
    } while (status != Z_STREAM_END);
    inflateEnd(&z);
    crc = static_cast<std::uint32_t>(sum);
  }
  const Bytes& stream;
  Bytes buffer;
  std::uint32_t crc = 0;
};

// libdeflate into one buffer for the whole output, then its CRC (unless not
// `withCrc`).
struct LibdeflateSubject {
  LibdeflateSubject(const Bytes& input, std::size_t size, bool crcToo = true)
      : stream(input), out(size), decompressor(libdeflate_alloc_decompressor()), withCrc(crcToo) {}
  // The subject owns the decompressor, so a copy would free it twice.
  ~LibdeflateSubject() { libdeflate_free_decompressor(decompressor); }
  void Run() {
    std::size_t produced = 0;
    // Given a place for the produced size, libdeflate reports success even for output shorter than
    // the buffer, hence the separate comparison.
    if (libdeflate_deflate_decompress(decompressor, stream.data(), stream.size(), out.data(),
                                      out.size(), &produced) != LIBDEFLATE_SUCCESS ||
        produced != out.size()) {
      std::abort();
    }
    // A second pass over the finished output, unlike the other two subjects, which sum each piece
    // as it comes.
    if (withCrc) crc = libdeflate_crc32(0, out.data(), out.size());
  }
  const Bytes& stream;
  Bytes out;
  libdeflate_decompressor* decompressor;
  bool withCrc;
  std::uint32_t crc = 0;
};

// libdeflate's own compressor at `level` (12, its strongest, has no zlib equal).
Bytes LibdeflateDeflate(const Bytes& data, int level) {
  libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
  Bytes out(libdeflate_deflate_compress_bound(compressor, data.size()));
  out.resize(libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(compressor);
  return out;
}

void CheckCrc(std::uint32_t crc, const Bytes& original, const char* who) {
  if (crc != ZlibCrc(original)) {
    std::fprintf(stderr, "%s: wrong CRC\n", who);
    std::abort();
  }
}

}  // namespace

int main() {
  qrx::bench::StayOnThisProcessor();
  const fs::path dir = qrx::bench::WorkFolder("inflate");
  fs::create_directories(dir);

  struct Corpus {
    std::string name;
    Bytes data;
  };
  std::vector<Corpus> corpora;
  const auto load = [&](const std::string& name, auto make) {
    // A cached corpus is taken as it is, so later runs measure the same bytes even after the
    // system's files have changed.
    const fs::path cached = dir / (name + ".corpus");
    Bytes data = fs::exists(cached) ? ReadFile(cached) : make();
    if (!fs::exists(cached)) WriteFile(cached, data);
    corpora.push_back({name, std::move(data)});
  };
  constexpr std::size_t kMB = 1 << 20;
  load("text", [] {
    return Gather({"/usr/share/doc"}, 32 * kMB, [](const fs::path& p) {
      return !HasExtension(p, {".gz", ".bz2", ".xz", ".zip", ".png", ".jpg", ".gif", ".pdf", ".woff", ".woff2"});
    });
  });
  load("source", [] {
    return Gather({"/usr/include"}, 32 * kMB, [](const fs::path& p) { return HasExtension(p, {".h", ".hpp", ".hxx", ".c", ".cc", ".cpp", ""}); });
  });
  load("binary", [] { return Gather({"/usr/bin"}, 32 * kMB, [](const fs::path&) { return true; }); });
  load("compressed", [] {
    return Gather({"/usr/share/doc", "/usr/share/man"}, 16 * kMB, [](const fs::path& p) { return HasExtension(p, {".gz"}); });
  });

  // QRX_BENCH_FILTER=name runs only the corpora whose name contains it.
  const char* filter = std::getenv("QRX_BENCH_FILTER");
  for (const Corpus& corpus : corpora) {
    // The corpora are all loaded by now; the filter saves only the compression and the timing.
    // "comp" would leave just "compressed".
    if (filter != nullptr && corpus.name.find(filter) == std::string::npos) continue;
    std::printf("corpus %s: %zu bytes\n", corpus.name.c_str(), corpus.data.size());
    for (int level : {1, 6, 9, 12}) {
      // These streams belong to the cached corpus: if that file is made anew with other contents,
      // they must be deleted with it, or the size and CRC checks abort.
      const fs::path cached = dir / (corpus.name + ".L" + std::to_string(level) + ".deflate");
      const auto make = [&] { return level <= 9 ? ZlibDeflate(corpus.data, level) : LibdeflateDeflate(corpus.data, level); };
      Bytes stream = fs::exists(cached) ? ReadFile(cached) : make();
      if (!fs::exists(cached)) WriteFile(cached, stream);
      const std::string bench = "inflate " + corpus.name + " L" + std::to_string(level);
      OursSubject oursRun(stream, false);
      ZlibSubject zlibRun(stream);
      LibdeflateSubject libdeflateRun(stream, corpus.data.size());
      OursSubject oursBare(stream, false, false);
      LibdeflateSubject libdeflateBare(stream, corpus.data.size(), false);
      // The order of this list fixes the indexes into `best` below: 0 to 2 with the CRC, 3 and 4
      // without.
      const auto best = BestOfRounds(kRounds, {[&] { oursRun.Run(); }, [&] { zlibRun.Run(); },
                                      [&] { libdeflateRun.Run(); }, [&] { oursBare.Run(); },
                                      [&] { libdeflateBare.Run(); }});
      // With no CRC to compare, the byte count is the only check on the bare decoder's output.
      if (oursBare.produced != corpus.data.size()) std::abort();
      CheckCrc(oursRun.crc, corpus.data, "ours");
      CheckCrc(zlibRun.crc, corpus.data, "zlib");
      CheckCrc(libdeflateRun.crc, corpus.data, "libdeflate");
      const double ours = MegabytesPerSecond(corpus.data.size(), best[0]);
      const double zlib = MegabytesPerSecond(corpus.data.size(), best[1]);
      const double libdeflate = MegabytesPerSecond(corpus.data.size(), best[2]);
      qrx::bench::Record(bench, "ours", ours, "MB/s");
      qrx::bench::Record(bench, "zlib", zlib, "MB/s");
      qrx::bench::Record(bench, "libdeflate", libdeflate, "MB/s");
      qrx::bench::Record(bench, "ours/zlib", ours / zlib, "ratio");
      qrx::bench::Record(bench, "ours/libdeflate", ours / libdeflate, "ratio");
      const double oursNoCrc = MegabytesPerSecond(corpus.data.size(), best[3]);
      const double libdeflateNoCrc = MegabytesPerSecond(corpus.data.size(), best[4]);
      qrx::bench::Record(bench, "ours without CRC", oursNoCrc, "MB/s");
      qrx::bench::Record(bench, "libdeflate without CRC", libdeflateNoCrc, "MB/s");
      qrx::bench::Record(bench, "ours/libdeflate without CRC", oursNoCrc / libdeflateNoCrc, "ratio");
      // Packed size over plain size, so smaller is better: 0.25 means a quarter.
      qrx::bench::Record(bench, "compression", static_cast<double>(stream.size()) / corpus.data.size(), "ratio");
    }
    // Deflate64 against our own Deflate on 7z's streams of the same data.
    const Bytes d64 = SevenZipStream(dir, corpus.name, corpus.data, "Deflate64");
    // Deflate is made by 7z as well, so that the ratio below compares the two formats on one
    // encoder's streams and not on those timed above.
    const Bytes d = SevenZipStream(dir, corpus.name, corpus.data, "Deflate");
    if (d64.empty() || d.empty()) {
      std::printf("7z streams for %s could not be made; skipped\n", corpus.name.c_str());
      continue;
    }
    const std::string bench = "inflate64 " + corpus.name + " 7z";
    OursSubject run64(d64, true);
    OursSubject run(d, false);
    const auto best = BestOfRounds(kRounds, {[&] { run64.Run(); }, [&] { run.Run(); }});
    CheckCrc(run64.crc, corpus.data, "ours Deflate64");
    CheckCrc(run.crc, corpus.data, "ours Deflate");
    const double ours64 = MegabytesPerSecond(corpus.data.size(), best[0]);
    const double ours = MegabytesPerSecond(corpus.data.size(), best[1]);
    qrx::bench::Record(bench, "ours Deflate64", ours64, "MB/s");
    qrx::bench::Record(bench, "ours Deflate", ours, "MB/s");
    qrx::bench::Record(bench, "Deflate64/Deflate", ours64 / ours, "ratio");
    qrx::bench::Record(bench, "compression Deflate64", static_cast<double>(d64.size()) / corpus.data.size(), "ratio");
    qrx::bench::Record(bench, "compression Deflate", static_cast<double>(d.size()) / corpus.data.size(), "ratio");
  }
  // No decoding may still be under way here; the last Inflate call was in the loop above.
  qrx::ReleaseFixedTables();
  return 0;
}
