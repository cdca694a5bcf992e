// The installer file while it is written: appended at its end, rewritten in
// place, read back. It is created under a temporary name beside the target
// and takes the target's name only through Keep; otherwise it is removed.
// Appends gather in a buffer, so that the many small records of an archive of
// small files cost few system calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qrxsfx/tool_platform.h"

namespace qrxsfx {

constexpr std::size_t kOutputBufferBytes = 1 << 20;

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Create(const std::string& target);
  std::uint64_t Position() const { return position_; }

  bool Append(const std::uint8_t* bytes, std::size_t count);
  bool Append(const std::vector<std::uint8_t>& bytes) { return Append(bytes.data(), bytes.size()); }
  bool Append(const std::string& bytes) {
    return Append(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  // Rewrites bytes already appended.
  bool WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
  bool ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count);
  // Drops everything from `offset` on; appending goes on from there.
  bool TruncateTo(std::uint64_t offset);
  // Closes the file and gives it the target's name, with the modes a new
  // executable gets.
  bool Keep(const std::string& target);

 private:
  bool Flush();
  bool WriteThrough(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);

  std::string path_;
  SystemFile file_;
  std::uint64_t position_ = 0;     // end of the file, buffer included
  std::vector<std::uint8_t> buffer_;  // the bytes from position_ - buffer_.size() on, not yet written
  bool kept_ = false;
};

}  // namespace qrxsfx
