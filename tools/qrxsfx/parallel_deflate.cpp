// The workers: each owns one libdeflate compressor (they are not shared
// between threads) and reads its pieces at their offsets, so pieces of one file can
// be read at the same time.
#include "qrxsfx/parallel_deflate.h"

#include <memory>

#include <libdeflate.h>

#include "qrxsfx/deflate_join.h"
#include "qrxsfx/tool_platform.h"

namespace qrxsfx {
namespace {

struct CompressorDeleter {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

// Returns an empty string on success and the message otherwise. The file is opened anew for each
// piece, so workers share no handle.
std::string ReadPiece(const PieceRequest& request, std::vector<std::uint8_t>& data) {
  SystemFile file;
  if (!file.OpenRead(request.path)) return request.path + ": " + LastSystemError();
  data.resize(static_cast<std::size_t>(request.length));
  std::size_t got = 0;
  if (!file.ReadAt(request.offset, data.data(), data.size(), got)) return request.path + ": " + LastSystemError();
  if (got < data.size()) return request.path + ": the file became shorter while the installer was built";
  std::uint8_t probe;
  // The length was fixed when the pieces were cut, so bytes added since would be left out
  // unnoticed. One readable byte just past the last piece is enough to reveal them.
  if (request.lastOfFile && file.ReadAt(request.offset + request.length, &probe, 1, got) && got == 1) {
    return request.path + ": the file grew while the installer was built";
  }
  return {};
}

void Compress(libdeflate_compressor* compressor, const PieceRequest& request, Piece& piece) {
  const std::vector<std::uint8_t>& data = piece.data;
  const bool onlyPiece = request.firstOfFile && request.lastOfFile;
  if (onlyPiece) {
    // Less room than the data itself: libdeflate gives up (0) when deflating
    // does not help, and the member is stored.
    if (data.size() < 2) return;
    // 100 bytes of data get 99 bytes of room, so any result is a real saving. A result of 0 leaves
    // deflated empty, which marks the member as stored.
    piece.deflated.resize(data.size() - 1);
    const std::size_t n = libdeflate_deflate_compress(compressor, data.data(), data.size(),
                                                      piece.deflated.data(), piece.deflated.size());
    piece.deflated.resize(n);
    return;
  }
  // A file of several pieces is always deflated, so the room is libdeflate's worst case and a
  // piece cannot fail for lack of it.
  piece.deflated.resize(libdeflate_deflate_compress_bound(compressor, data.size()));
  const std::size_t n = libdeflate_deflate_compress(compressor, data.data(), data.size(),
                                                    piece.deflated.data(), piece.deflated.size());
  piece.deflated.resize(n);
  // The last piece keeps the final-block mark that libdeflate sets, which ends the joined stream.
  if (request.lastOfFile) return;
  // An earlier piece must let more blocks follow it. When it cannot be made joinable, or comes out
  // larger than stored blocks would, the same bytes are written as stored blocks instead.
  if (n == 0 || !MakeJoinable(piece.deflated) || piece.deflated.size() > StoredBlocksSize(data.size())) {
    piece.deflated.clear();
    AppendStoredBlocks(data.data(), data.size(), piece.deflated);
  }
}

}  // namespace

// A file of 10 MiB gives pieces of 4, 4 and 2 MiB at offsets 0, 4 and 8 MiB; one of exactly 4 MiB
// gives a single piece that is both first and last.
std::vector<PieceRequest> PiecesOf(const std::string& path, std::uint64_t size) {
  std::vector<PieceRequest> pieces;
  for (std::uint64_t offset = 0; offset < size; offset += kPieceSize) {
    PieceRequest request;
    request.path = path;
    request.offset = offset;
    request.length = std::min(kPieceSize, size - offset);
    request.firstOfFile = offset == 0;
    request.lastOfFile = offset + request.length == size;
    pieces.push_back(std::move(request));
  }
  return pieces;
}

PieceCompressor::PieceCompressor(int level, unsigned threads, std::vector<PieceRequest> requests)
    : level_(level), requests_(std::move(requests)), window_(4 * std::size_t{threads == 0 ? 1 : threads}),
      done_(requests_.size()) {
  // Consecutive small pieces go to a worker together, so that a folder of
  // many small files costs few hand-overs between the threads.
  for (std::size_t begin = 0; begin < requests_.size();) {
    std::size_t end = begin;
    std::uint64_t bytes = 0;
    // The first piece is taken whatever its length, so no batch is empty and the loop moves on.
    // Pieces of 1, 2 and 2 MiB give a batch of the first two, since the third would make 5 MiB.
    while (end < requests_.size() && end - begin < kBatchPieces && (end == begin || bytes + requests_[end].length <= kPieceSize)) {
      bytes += requests_[end++].length;
    }
    batches_.push_back({begin, end});
    begin = end;
  }
  const unsigned count = threads == 0 ? 1 : threads;
  // Started last, because a worker may use the batches and the result slots at once.
  for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
}

PieceCompressor::~PieceCompressor() {
  {
    // Set under the lock so that a worker about to wait cannot miss it. Workers finish the batch
    // in hand before they see it, and the joins wait for that.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  roomForWork_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

Piece PieceCompressor::Take(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  pieceDone_.wait(lock, [&] { return done_[index].has_value(); });
  Piece piece = std::move(*done_[index]);
  done_[index].reset();
  // Relies on pieces being taken in order: takenBatches_ then names the batch this piece belongs
  // to, and its last piece completes it.
  const bool batchTaken = index + 1 == batches_[takenBatches_].end;
  if (batchTaken) ++takenBatches_;
  lock.unlock();
  if (batchTaken) roomForWork_.notify_one();  // one more batch fits in the window
  return piece;
}

void PieceCompressor::Work() {
  Compressor compressor(level_ > 0 ? libdeflate_alloc_compressor(level_) : nullptr);
  for (;;) {
    Batch batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // With 4 threads the window is 16: batches 0 to 15 may start at once, and batch 16 waits
      // until batch 0 is taken. Once no batch is left, workers sleep here until the destructor
      // stops them.
      roomForWork_.wait(lock, [&] {
        return stopping_ || (nextBatch_ < batches_.size() && nextBatch_ < takenBatches_ + window_);
      });
      if (stopping_) return;
      batch = batches_[nextBatch_++];
    }
    // Reading and compressing run without the lock; the results stay local until the whole batch
    // is done.
    std::vector<Piece> pieces(batch.end - batch.begin);
    for (std::size_t i = batch.begin; i < batch.end; ++i) {
      const PieceRequest& request = requests_[i];
      Piece& piece = pieces[i - batch.begin];
      piece.error = ReadPiece(request, piece.data);
      if (level_ > 0 && !compressor) piece.error = "not enough memory for a compressor";
      if (piece.error.empty() && compressor) Compress(compressor.get(), request, piece);
    }
    bool awaited;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (std::size_t i = batch.begin; i < batch.end; ++i) done_[i] = std::move(pieces[i - batch.begin]);
      // The index is valid because this batch itself has not been taken yet. A later batch needs
      // no signal: the writer finds its pieces already there when it gets to them.
      awaited = batch.begin == batches_[takenBatches_].begin;  // the writer takes batches in order
    }
    if (awaited) pieceDone_.notify_one();
  }
}

}  // namespace qrxsfx
