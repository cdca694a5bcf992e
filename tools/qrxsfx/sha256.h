// SHA-256 (FIPS 180-4) for the installer's checksum in a package manifest.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qrxsfx {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, std::size_t size);
  std::array<std::uint8_t, 32> Finish();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes hashed
};

// The SHA-256 of the file (a UTF-8 name) as upper-case hex, the form package
// manifests use; empty when it cannot be read.
std::string FileSha256Hex(const std::string& path);

}  // namespace qrxsfx
