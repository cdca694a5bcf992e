// PE/COFF header fields by offset (the COFF header follows the "PE\0\0"
// signature; the optional header follows the 20-byte COFF header).
#include "qrxsfx/pe_image.h"

#include <fstream>
#include <vector>

#include "engine/zip_format.h"

namespace qrxsfx {
namespace {

constexpr std::size_t kLfanewOffset = 60;
constexpr std::size_t kMachineOffset = 4;         // from the PE signature
constexpr std::size_t kOptionalMagicOffset = 24;  // from the PE signature
constexpr std::size_t kDirectoryCount64 = 24 + 108;
constexpr std::size_t kCertificateEntry64 = 24 + 112 + 4 * 8;  // data directory 4
constexpr std::size_t kSectionCountOffset = 6;      // from the PE signature
constexpr std::size_t kOptionalSizeOffset = 20;     // from the PE signature
constexpr std::size_t kSectionHeaderBytes = 40;
constexpr std::size_t kSectionRawSize = 16;         // SizeOfRawData
constexpr std::size_t kSectionRawPointer = 20;      // PointerToRawData
constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;  // VS_FIXEDFILEINFO.dwSignature
constexpr std::uint32_t kMaxResourceBytes = 64u << 20;
constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;

std::vector<std::uint8_t> ReadAt(std::ifstream& in, std::uint64_t offset, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
  bytes.resize(in ? count : 0);
  in.clear();
  return bytes;
}

}  // namespace

PeImage ReadPeImage(const std::string& path) {
  using qrx::zip::Get16;
  using qrx::zip::Get32;
  PeImage image;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> dos = ReadAt(in, 0, 64);
  if (dos.size() != 64 || dos[0] != 'M' || dos[1] != 'Z') return image;
  const std::vector<std::uint8_t> pe = ReadAt(in, Get32(dos.data() + kLfanewOffset), kCertificateEntry64 + 8);
  if (pe.empty() || Get32(pe.data()) != 0x00004550) return image;
  image.isPe = true;
  image.is64 = Get16(pe.data() + kMachineOffset) == kMachineAmd64 &&
               Get16(pe.data() + kOptionalMagicOffset) == kMagicPe32Plus;
  if (image.is64 && Get32(pe.data() + kDirectoryCount64) > 4) {
    image.certificateOffset = Get32(pe.data() + kCertificateEntry64);
    image.certificateSize = Get32(pe.data() + kCertificateEntry64 + 4);
  }
  return image;
}

std::string ReadFileVersion(const std::string& path) {
  using qrx::zip::Get16;
  using qrx::zip::Get32;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> dos = ReadAt(in, 0, 64);
  if (dos.size() != 64 || dos[0] != 'M' || dos[1] != 'Z') return {};
  const std::uint64_t peOffset = Get32(dos.data() + kLfanewOffset);
  const std::vector<std::uint8_t> pe = ReadAt(in, peOffset, 24);
  if (pe.empty() || Get32(pe.data()) != 0x00004550) return {};
  const unsigned sections = Get16(pe.data() + kSectionCountOffset);
  const std::uint64_t table = peOffset + 24 + Get16(pe.data() + kOptionalSizeOffset);
  const std::vector<std::uint8_t> headers = ReadAt(in, table, sections * kSectionHeaderBytes);
  for (unsigned i = 0; i < sections && !headers.empty(); ++i) {
    const std::uint8_t* section = headers.data() + i * kSectionHeaderBytes;
    if (std::string(reinterpret_cast<const char*>(section), 6) != std::string(".rsrc\0", 6)) continue;
    const std::uint32_t size = Get32(section + kSectionRawSize);
    if (size > kMaxResourceBytes) return {};
    const std::vector<std::uint8_t> data = ReadAt(in, Get32(section + kSectionRawPointer), size);
    // The fixed part is 32-bit aligned inside the resource: dwSignature,
    // dwStrucVersion, dwFileVersionMS, dwFileVersionLS.
    for (std::size_t at = 0; at + 16 <= data.size(); at += 4) {
      if (Get32(data.data() + at) != kFixedFileInfoSignature) continue;
      const std::uint32_t high = Get32(data.data() + at + 8), low = Get32(data.data() + at + 12);
      return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." + std::to_string(low >> 16) + "." +
             std::to_string(low & 0xFFFF);
    }
  }
  return {};
}

}  // namespace qrxsfx
