// Reading and compressing the members' data on several threads while the
// archive is written in order. Each file is cut into pieces of kPieceSize
// bytes; every piece is read and compressed by whichever worker is free, and
// the writer takes the pieces back in their original order. The pieces do not
// depend on the number of threads, so the output does not either.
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

constexpr std::uint64_t kPieceSize = 4u << 20;
// At most this many pieces (of small files, together at most kPieceSize
// bytes) go to a worker as one batch.
constexpr std::size_t kBatchPieces = 256;

struct PieceRequest {
  std::string path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool firstOfFile = true;
  bool lastOfFile = true;
};

struct Piece {
  std::vector<std::uint8_t> data;      // the bytes read from the file
  // The piece's Deflate data: a complete stream for a file of one piece,
  // joinable blocks (deflate_join.h) for the pieces before the last. Empty for
  // a file of one piece when storing it is no larger, and at level 0.
  std::vector<std::uint8_t> deflated;
  std::string error;                   // read failure; the build stops
};

// The pieces of a file of `size` bytes, in order (none for an empty file).
std::vector<PieceRequest> PiecesOf(const std::string& path, std::uint64_t size);

class PieceCompressor {
 public:
  // `level` 0 stores everything; 1 to 12 are libdeflate's levels.
  PieceCompressor(int level, unsigned threads, std::vector<PieceRequest> requests);
  ~PieceCompressor();
  PieceCompressor(const PieceCompressor&) = delete;
  PieceCompressor& operator=(const PieceCompressor&) = delete;

  // Waits for piece `index` and hands it over. Pieces are taken in order, each
  // once; workers stay at most a few batches ahead, which bounds the memory.
  Piece Take(std::size_t index);

 private:
  struct Batch {
    std::size_t begin = 0, end = 0;  // pieces [begin, end)
  };

  void Work();

  const int level_;
  const std::vector<PieceRequest> requests_;
  std::vector<Batch> batches_;
  const std::size_t window_;  // batches the workers may be ahead of the writer
  std::vector<std::optional<Piece>> done_;
  std::mutex mutex_;
  // Workers wait for room in the window; the writer waits for its piece.
  // Each has its own signal, so that a finished piece does not wake every
  // worker and a taken piece does not wake the writer.
  std::condition_variable roomForWork_;
  std::condition_variable pieceDone_;
  std::size_t nextBatch_ = 0;    // next batch a worker starts
  std::size_t takenBatches_ = 0; // batches the writer has taken completely
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace qrxsfx
