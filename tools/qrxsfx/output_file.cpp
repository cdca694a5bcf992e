// POSIX file calls; every loop also takes the partial transfers they may make.
#include "qrxsfx/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace qrxsfx {

// Holds the file as bytes on disk followed by a tail in buffer_, which starts at position_ -
// buffer_.size(). Append grows the tail, WriteAt patches it in memory when the range lies wholly
// inside, and the other operations flush it first. Create comes first and Keep last; without a
// successful Keep the temporary file is unlinked here.
OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!kept_ && !path_.empty()) unlink(path_.c_str());
}

bool OutputFile::Create(const std::string& target) {
  path_ = target + ".XXXXXX";
  fd_ = mkstemp(path_.data());
  // mkstemp made no file, so the destructor must find no path to unlink.
  if (fd_ < 0) path_.clear();
  return fd_ >= 0;
}

bool OutputFile::Append(const std::uint8_t* bytes, std::size_t count) {
  if (buffer_.size() + count > kOutputBufferBytes && !Flush()) return false;
  // The buffer is empty by now, so writing past it keeps the order of the bytes.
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
  // With position_ 1000 and 200 bytes buffered, a write of 18 bytes at 900 is patched here; one at
  // 790 straddles the start at 800 and takes the flush below.
  if (offset >= buffered && offset + count <= position_) {
    std::copy(bytes, bytes + count, buffer_.begin() + static_cast<std::ptrdiff_t>(offset - buffered));
    return true;
  }
  return Flush() && WriteThrough(offset, bytes, count);
}

bool OutputFile::WriteThrough(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = pwrite(fd_, bytes, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool OutputFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  if (!Flush()) return false;
  while (count > 0) {
    const ssize_t n = pread(fd_, bytes, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // 0 is the end of the file: a range that reaches past it fails as a whole.
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool OutputFile::TruncateTo(std::uint64_t offset) {
  if (!Flush()) return false;
  position_ = offset;
  return ftruncate(fd_, static_cast<off_t>(offset)) == 0;
}

bool OutputFile::Keep(const std::string& target) {
  if (!Flush()) return false;
  // The mask can only be read by setting it, so it is put back at once. mkstemp allows the owner
  // alone; a mask of 022 makes the mode 0755.
  const mode_t mask = umask(0);
  umask(mask);
  if (fchmod(fd_, 0777 & ~mask) != 0 || close(fd_) != 0) return false;
  // Keeps the destructor from closing the descriptor again; if the rename fails, it still unlinks
  // the temporary file.
  fd_ = -1;
  if (rename(path_.c_str(), target.c_str()) != 0) return false;
  kept_ = true;
  return true;
}

}  // namespace qrxsfx
