// LZMA members for `build --method lzma`: each file is compressed whole, as
// one raw LZMA stream (liblzma, with its end marker), by whichever worker is
// free, while the writer takes the results in order. A file's stream depends
// only on the file and the level, so the output does not depend on the number
// of threads. The workers stay ahead of the writer by a bounded amount of
// memory: the files in flight and their encoders' tables.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qrxsfx {

// The method-14 data of a file: the 4-byte ZIP LZMA header (encoder version,
// properties size), the 5 properties bytes, the stream.
struct LzmaMember {
  std::uint32_t crc = 0;             // of the bytes read
  std::vector<std::uint8_t> packed;  // empty when storing the file is no larger
  std::string error;                 // read failure or no memory; the build stops
};

struct LzmaRequest {
  std::string path;
  std::uint64_t size = 0;
};

class LzmaCompressor {
 public:
  LzmaCompressor(int level, unsigned threads, std::vector<LzmaRequest> requests);
  ~LzmaCompressor();
  LzmaCompressor(const LzmaCompressor&) = delete;
  LzmaCompressor& operator=(const LzmaCompressor&) = delete;

  // `level`: liblzma's presets 0 to 9.
  // Waits for file `index` and hands its member over; each is taken once, in order.
  LzmaMember Take(std::size_t index);

 private:
  void Work();

  const int level_;
  const std::vector<LzmaRequest> requests_;
  std::vector<std::uint64_t> costs_;  // memory a file takes while in flight
  std::vector<std::optional<LzmaMember>> done_;
  std::mutex mutex_;
  std::condition_variable roomForWork_;
  std::condition_variable memberDone_;
  std::size_t next_ = 0;         // next file a worker starts
  std::size_t taken_ = 0;        // files the writer has taken
  std::uint64_t inFlight_ = 0;   // costs of the files started and not yet taken
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qrxsfx
