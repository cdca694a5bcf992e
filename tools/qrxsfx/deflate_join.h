// Joining Deflate streams that were compressed apart. libdeflate compresses
// whole buffers only, each into a complete stream whose last block carries the
// final-block bit. A large file is compressed in pieces on several threads;
// every piece but the last must then become a run of blocks that a decoder
// reads on from into the next piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qrxsfx {

// Finds the last block of the complete raw Deflate stream in `stream`, clears
// its final-block bit (BFINAL), cuts the stream at the bit where that block
// ends and appends an empty non-final stored block, so that the result ends
// on a byte boundary and any further blocks may follow it. Returns false, and
// leaves `stream` unchanged, when the stream cannot be read to its end.
bool MakeJoinable(std::vector<std::uint8_t>& stream);

// Appends `size` bytes of `data` as non-final stored blocks (at most 65535
// bytes each), starting on a byte boundary. With `size` 0 nothing is added.
void AppendStoredBlocks(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

// The bytes AppendStoredBlocks adds for `size` bytes of data.
std::size_t StoredBlocksSize(std::size_t size);

}  // namespace qrxsfx
