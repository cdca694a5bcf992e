// The workers: each file is read in pieces and streamed through one liblzma
// encoder; the encoder is given up as soon as its output is no
// smaller than the file, which is then stored.
#include "qrxsfx/parallel_lzma.h"

#include <lzma.h>

#include <algorithm>

#include <libdeflate.h>

#include "qrxsfx/tool_platform.h"

namespace qrxsfx {
namespace {

constexpr std::size_t kReadBytes = 4u << 20;
// The memory the workers may hold at once beyond the writer: files in flight
// (their output is at most their size) and their encoders. One file always
// goes, whatever it costs.
constexpr std::uint64_t kMemoryBudget = 1ull << 30;
// The ZIP LZMA header: the encoder's version (liblzma's) and the size of the properties.
constexpr std::uint8_t kHeader[4] = {LZMA_VERSION_MAJOR, LZMA_VERSION_MINOR, 5, 0};
constexpr std::uint32_t kMinDictionary = 4096;

// liblzma's preset, with a dictionary no larger than the file needs: the
// stream is the same, and the encoder's tables (about ten times the
// dictionary) shrink with it.
bool Options(int level, std::uint64_t size, lzma_options_lzma& options) {
  if (lzma_lzma_preset(&options, static_cast<std::uint32_t>(level))) return false;
  std::uint64_t dictionary = kMinDictionary;
  while (dictionary < size && dictionary < options.dict_size) dictionary <<= 1;
  options.dict_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(dictionary, options.dict_size));
  return true;
}

class Encoder {
 public:
  ~Encoder() { lzma_end(&z_); }

  // Starts the member with its header and properties.
  bool Start(int level, std::uint64_t size, std::vector<std::uint8_t>& packed) {
    lzma_options_lzma options{};
    if (!Options(level, size, options)) return false;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    std::uint8_t properties[5];
    if (lzma_properties_encode(filters, properties) != LZMA_OK) return false;
    if (lzma_raw_encoder(&z_, filters) != LZMA_OK) return false;
    packed.assign(kHeader, kHeader + sizeof kHeader);
    packed.insert(packed.end(), properties, properties + sizeof properties);
    return true;
  }

  // Feeds bytes (finish: the end of the file); false when liblzma fails.
  bool Code(const std::uint8_t* bytes, std::size_t count, bool finish, std::vector<std::uint8_t>& packed) {
    z_.next_in = bytes;
    z_.avail_in = count;
    for (;;) {
      if (packed.size() == packed.capacity()) packed.reserve(packed.size() + (1u << 20));
      const std::size_t used = packed.size();
      packed.resize(packed.capacity());
      z_.next_out = packed.data() + used;
      z_.avail_out = packed.size() - used;
      const lzma_ret status = lzma_code(&z_, finish ? LZMA_FINISH : LZMA_RUN);
      packed.resize(packed.size() - z_.avail_out);
      if (status == LZMA_STREAM_END) return true;
      if (status != LZMA_OK) return false;
      if (!finish && z_.avail_in == 0) return true;
    }
  }

 private:
  lzma_stream z_ = LZMA_STREAM_INIT;
};

LzmaMember Compress(const LzmaRequest& request, int level) {
  LzmaMember member;
  if (request.size == 0) return member;
  SystemFile file;
  if (!file.OpenRead(request.path)) {
    member.error = request.path + ": " + LastSystemError();
    return member;
  }
  Encoder encoder;
  bool packing = encoder.Start(level, request.size, member.packed);
  if (!packing) member.error = "the LZMA encoder could not be set up (not enough memory?)";
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(kReadBytes, request.size)));
  std::uint64_t offset = 0;
  std::uint32_t crc = 0;
  while (member.error.empty() && offset < request.size) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), request.size - offset));
    std::size_t got = 0;
    if (!file.ReadAt(offset, buffer.data(), want, got)) {
      member.error = request.path + ": " + LastSystemError();
      break;
    }
    if (got < want) {
      member.error = request.path + ": the file became shorter while the installer was built";
      break;
    }
    crc = libdeflate_crc32(crc, buffer.data(), got);
    offset += got;
    if (packing && !encoder.Code(buffer.data(), got, offset == request.size, member.packed)) {
      member.error = request.path + ": the LZMA encoder failed";
    }
    // No smaller than the file: it is stored, and the CRC is all that is still needed.
    if (packing && member.packed.size() >= request.size) {
      packing = false;
      member.packed = {};
    }
  }
  std::uint8_t probe;
  std::size_t got = 0;
  if (member.error.empty() && file.ReadAt(request.size, &probe, 1, got) && got == 1) {
    member.error = request.path + ": the file grew while the installer was built";
  }
  member.crc = crc;
  return member;
}

// What a file takes while in flight: its output (at most its size), the
// encoder's tables and the read buffer.
std::uint64_t MemoryCost(int level, std::uint64_t size) {
  lzma_options_lzma options{};
  if (!Options(level, size, options)) return size;
  const lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  const std::uint64_t encoder = lzma_raw_encoder_memusage(filters);
  return size + (encoder == UINT64_MAX ? 0 : encoder) + std::min<std::uint64_t>(size, kReadBytes);
}

}  // namespace

LzmaCompressor::LzmaCompressor(int level, unsigned threads, std::vector<LzmaRequest> requests)
    : level_(level), requests_(std::move(requests)), done_(requests_.size()) {
  for (const LzmaRequest& r : requests_) costs_.push_back(MemoryCost(level_, r.size));
  const unsigned count = threads == 0 ? 1 : threads;
  for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

LzmaCompressor::~LzmaCompressor() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  roomForWork_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

LzmaMember LzmaCompressor::Take(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  memberDone_.wait(lock, [&] { return done_[index].has_value(); });
  LzmaMember member = std::move(*done_[index]);
  done_[index].reset();
  inFlight_ -= costs_[index];
  ++taken_;
  lock.unlock();
  roomForWork_.notify_all();
  return member;
}

void LzmaCompressor::Work() {
  for (;;) {
    std::size_t index;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      roomForWork_.wait(lock, [&] {
        return stopping_ || (next_ < requests_.size() && (inFlight_ == 0 || inFlight_ + costs_[next_] <= kMemoryBudget));
      });
      if (stopping_) return;
      index = next_++;
      inFlight_ += costs_[index];
    }
    LzmaMember member = Compress(requests_[index], level_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_[index] = std::move(member);
    }
    memberDone_.notify_all();
  }
}

}  // namespace qrxsfx
