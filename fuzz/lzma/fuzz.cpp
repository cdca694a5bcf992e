// Differential fuzz target: our LZMA decoder against liblzma's raw decoder on
// the same stream. Input: one byte of flags (bits 0-1 the size of the input
// pieces, bit 2 the end-marker flag of the member), the 5 properties bytes,
// 4 bytes of declared size (used without the end-marker flag, and when
// liblzma refuses the stream), then the range-coded stream.
//
// With the flag, liblzma decodes until the end marker (LZMA1) and we decode
// with the size it reached; without it, both decode the declared size with an
// end marker allowed only there (LZMA1EXT with ALLOW_EOPM). Both must reach
// the same verdict and, when they succeed, the same output. The dictionary
// size is made a multiple of 16 of at least 4 KiB (liblzma rounds it up so,
// and a distance in between is the one place where the two may differ) and at
// most 16 MiB; streams with lc + lp above 4, which liblzma does not take, run
// through our decoder alone.
#include <lzma.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/inflate_memory.h"
#include "engine/lzma_decoder.h"

namespace {

constexpr std::size_t kPrefix = 10;  // flags, properties, declared size
constexpr std::uint32_t kMaxDictionary = 16u << 20;
constexpr std::uint64_t kMaxOutput = 4u << 20;

struct Properties {
  unsigned lc, lp, pb;
  std::uint32_t dictionary;
};

Properties Normalised(const std::uint8_t* p) {
  unsigned byte = p[0] % 225;
  Properties props{byte % 9, (byte / 9) % 5, byte / 45, 0};
  std::uint32_t dictionary = p[1] | (p[2] << 8) | (p[3] << 16) | (static_cast<std::uint32_t>(p[4]) << 24);
  dictionary = std::min(kMaxDictionary, std::max<std::uint32_t>(4096, dictionary));
  props.dictionary = (dictionary + 15) & ~15u;
  return props;
}

struct Verdict {
  bool ok = false;
  std::vector<std::uint8_t> output;
};

Verdict Liblzma(const Properties& props, bool endMarker, std::uint64_t size, const std::uint8_t* stream,
                std::size_t streamSize) {
  lzma_options_lzma options{};
  options.dict_size = props.dictionary;
  options.lc = props.lc;
  options.lp = props.lp;
  options.pb = props.pb;
  lzma_filter filters[2] = {{endMarker ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA1EXT, &options},
                            {LZMA_VLI_UNKNOWN, nullptr}};
  if (!endMarker) {
    options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
    lzma_set_ext_size(options, size);
  }
  Verdict verdict;
  lzma_stream z = LZMA_STREAM_INIT;
  if (lzma_raw_decoder(&z, filters) != LZMA_OK) return verdict;
  z.next_in = stream;
  z.avail_in = streamSize;
  std::uint8_t buffer[65536];
  lzma_ret status;
  do {
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    status = lzma_code(&z, LZMA_FINISH);
    verdict.output.insert(verdict.output.end(), buffer, buffer + (sizeof buffer - z.avail_out));
  } while (status == LZMA_OK && verdict.output.size() <= kMaxOutput);
  verdict.ok = status == LZMA_STREAM_END;
  lzma_end(&z);
  return verdict;
}

Verdict Ours(const Properties& props, bool endMarker, std::uint64_t size, const std::uint8_t* stream,
             std::size_t streamSize, std::size_t piece) {
  std::vector<std::uint8_t> member = {9, 20, 5, 0,
                                      static_cast<std::uint8_t>((props.pb * 5 + props.lp) * 9 + props.lc)};
  for (int i = 0; i < 4; ++i) member.push_back(static_cast<std::uint8_t>(props.dictionary >> (8 * i)));
  member.insert(member.end(), stream, stream + streamSize);
  qrx::MemoryInflateHost host(member.data(), member.size(), piece);
  Verdict verdict;
  verdict.ok = qrx::DecodeLzma(host, size, endMarker) == qrx::InflateResult::kOk;
  if (host.output.size() > size) __builtin_trap();  // never more than declared
  verdict.output = std::move(host.output);
  return verdict;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kPrefix) return 0;
  static const std::size_t kPieces[4] = {0, 1, 7, 8192};
  const std::size_t piece = kPieces[data[0] & 3];
  const bool endMarker = (data[0] & 4) != 0;
  const Properties props = Normalised(data + 1);
  const std::uint64_t declared = (data[6] | (data[7] << 8) | (data[8] << 16) |
                                  (static_cast<std::uint32_t>(data[9]) << 24)) % (kMaxOutput + 1);
  const std::uint8_t* stream = data + kPrefix;
  const std::size_t streamSize = size - kPrefix;

  if (props.lc + props.lp > 4) {
    Ours(props, endMarker, declared, stream, streamSize, piece);
    return 0;
  }
  const Verdict reference = Liblzma(props, endMarker, declared, stream, streamSize);
  if (reference.output.size() > kMaxOutput) return 0;
  const std::uint64_t ourSize = endMarker && reference.ok ? reference.output.size() : declared;
  const Verdict ours = Ours(props, endMarker, ourSize, stream, streamSize, piece);
  if (ours.ok != reference.ok) __builtin_trap();
  if (ours.ok && ours.output != reference.output) __builtin_trap();
  return 0;
}

// libFuzzer's own mutation; absent (null) in the replay build, which never
// mutates.
extern "C" __attribute__((weak)) std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size,
                                                              std::size_t maxSize);

namespace {

// liblzma's stream of `plain` with the input's properties and flag, or empty.
std::vector<std::uint8_t> Encoded(const std::vector<std::uint8_t>& plain, const Properties& props, bool endMarker,
                                  std::minstd_rand& rng) {
  lzma_options_lzma options{};
  if (lzma_lzma_preset(&options, rng() % 10)) return {};
  options.dict_size = props.dictionary;
  options.lc = props.lc;
  options.lp = props.lp;
  options.pb = props.pb;
  options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  std::vector<std::uint8_t> out(plain.size() + plain.size() / 2 + 1024);
  std::size_t written = 0;
  if (lzma_raw_buffer_encode(filters, nullptr, plain.data(), plain.size(), out.data(), &written, out.size()) !=
      LZMA_OK) {
    return {};
  }
  out.resize(written);
  return out;
}

}  // namespace

// Most mutations are libFuzzer's own. One in four decodes the stream with
// liblzma, mutates the decoded bytes and encodes them again with other
// properties: a valid stream, with or without its end marker.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed) {
  std::minstd_rand rng(seed);
  if (size < kPrefix || maxSize < kPrefix + 64 || rng() % 4 != 0) return LLVMFuzzerMutate(data, size, maxSize);
  const bool endMarker = (data[0] & 4) != 0;
  const Properties props = Normalised(data + 1);
  const std::uint64_t declared = (data[6] | (data[7] << 8) | (data[8] << 16) |
                                  (static_cast<std::uint32_t>(data[9]) << 24)) % (kMaxOutput + 1);
  std::vector<std::uint8_t> plain;
  if (props.lc + props.lp <= 4) plain = Liblzma(props, endMarker, declared, data + kPrefix, size - kPrefix).output;
  constexpr std::size_t kMaxPlain = 1u << 20;
  if (plain.size() > kMaxPlain) plain.resize(kMaxPlain);
  if (plain.empty()) plain.push_back(0);
  const std::size_t used = plain.size();
  plain.resize(std::min(kMaxPlain, used + used / 2 + 64));
  plain.resize(LLVMFuzzerMutate(plain.data(), used, plain.size()));

  // New properties now and then; lc + lp stays within what liblzma encodes.
  std::uint8_t prefix[kPrefix];
  std::memcpy(prefix, data, kPrefix);
  if (rng() % 2) {
    const unsigned lc = rng() % 5, lp = rng() % (5 - lc), pb = rng() % 5;
    prefix[1] = static_cast<std::uint8_t>((pb * 5 + lp) * 9 + lc);
  }
  if (rng() % 2) prefix[0] ^= 4;
  Properties next = Normalised(prefix + 1);
  if (next.lc + next.lp > 4) next.lc = 4 - next.lp, prefix[1] = static_cast<std::uint8_t>((next.pb * 5 + next.lp) * 9 + next.lc);
  const bool nextMarker = (prefix[0] & 4) != 0;
  const std::vector<std::uint8_t> stream = Encoded(plain, next, nextMarker, rng);
  if (stream.empty() || stream.size() + kPrefix > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
  for (int i = 0; i < 4; ++i) prefix[6 + i] = static_cast<std::uint8_t>(plain.size() >> (8 * i));
  std::memcpy(data, prefix, kPrefix);
  std::memcpy(data + kPrefix, stream.data(), stream.size());
  return stream.size() + kPrefix;
}
