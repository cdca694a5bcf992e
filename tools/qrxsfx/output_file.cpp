// The buffer over the system's file calls (tool_platform.h).
#include "qrxsfx/output_file.h"

#include <algorithm>

namespace qrxsfx {

// Closed before removal because Windows does not normally delete a file that is still open.
OutputFile::~OutputFile() {
  file_.Close();
  if (!kept_ && !path_.empty()) RemoveFile(path_);
}

bool OutputFile::Create(const std::string& target) { return file_.CreateUnique(target, path_); }
bool OutputFile::Append(const std::uint8_t* bytes, std::size_t count) {
  if (buffer_.size() + count > kOutputBufferBytes && !Flush()) return false;
  // The buffer is empty here: either it was just flushed or it held nothing. So position_ is the
  // end of the written file, and large data can skip the copy.
  if (count >= kOutputBufferBytes) {
    if (!WriteThrough(position_, bytes, count)) return false;
  } else {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
  }
  position_ += count;
  return true;
}

bool OutputFile::Flush() {
  if (buffer_.empty()) return true;
  const bool written = WriteThrough(position_ - buffer_.size(), buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

bool OutputFile::WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  const std::uint64_t buffered = position_ - buffer_.size();
  // Only a range wholly inside the buffer is patched in memory. With position_ 1000 and 200 bytes
  // buffered, offset 850 changes index 50, while offset 790 flushes first, so that a later flush
  // cannot overwrite the new bytes.
  if (offset >= buffered && offset + count <= position_) {
    std::copy(bytes, bytes + count, buffer_.begin() + static_cast<std::ptrdiff_t>(offset - buffered));
    return true;
  }
  return Flush() && WriteThrough(offset, bytes, count);
}

bool OutputFile::WriteThrough(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  return file_.WriteAt(offset, bytes, count);
}

bool OutputFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  std::size_t got = 0;
  // Flushed first because the range may still be in the buffer; a short read counts as failure.
  return Flush() && file_.ReadAt(offset, bytes, count, got) && got == count;
}

bool OutputFile::TruncateTo(std::uint64_t offset) {
  if (!Flush()) return false;
  position_ = offset;
  return file_.Truncate(offset);
}

bool OutputFile::Keep(const std::string& target) {
  if (!Flush()) return false;
  if (!file_.MarkExecutable() || !file_.Close()) return false;
  if (!RenameReplacing(path_, target)) return false;
  // Set only after the rename, so any earlier failure leaves the temporary file to the destructor.
  kept_ = true;
  return true;
}

}  // namespace qrxsfx
