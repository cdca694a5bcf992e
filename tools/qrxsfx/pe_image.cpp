// The image's headers, read with the engine's named offsets (engine/pe_format.h).
#include "qrxsfx/pe_image.h"

#include <fstream>
#include <vector>

#include "engine/pe_format.h"
#include "engine/zip_format.h"
#include "qrxsfx/tool_platform.h"

namespace qrxsfx {
namespace {

constexpr std::uint32_t kFixedFileInfoSignature = 0xFEEF04BD;  // VS_FIXEDFILEINFO.dwSignature
constexpr std::uint32_t kMaxResourceBytes = 64u << 20;

// Gives `count` bytes or none. clear() lets the next call seek after a failed read.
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
  namespace pe = qrx::pe;
  PeImage image;
  std::ifstream in(FsPath(path), std::ios::binary);
  const std::vector<std::uint8_t> dos = ReadAt(in, 0, pe::kDosHeaderSize);
  if (dos.size() != pe::kDosHeaderSize || Get16(dos.data()) != pe::kDosSignature) return image;
  const std::vector<std::uint8_t> headers =
      ReadAt(in, Get32(dos.data() + pe::kDosLfanew), pe::kCertificateEntryAt64 + pe::kDataDirectorySize);
  if (headers.empty() || Get32(headers.data()) != pe::kPeSignature) return image;
  image.isPe = true;
  image.is64 = Get16(headers.data() + pe::kCoffMachine) == pe::kMachineAmd64 &&
               Get16(headers.data() + pe::kOptionalHeader + pe::kOptionalMagic) == pe::kMagicPe32Plus;
  if (image.is64 && Get32(headers.data() + pe::kRvaAndSizesCountAt64) > pe::kCertificateDirectory) {
    image.certificateOffset = Get32(headers.data() + pe::kCertificateEntryAt64);
    image.certificateSize = Get32(headers.data() + pe::kCertificateEntryAt64 + 4);
  }
  return image;
}

std::string ReadFileVersion(const std::string& path) {
  using qrx::zip::Get16;
  using qrx::zip::Get32;
  namespace pe = qrx::pe;
  std::ifstream in(FsPath(path), std::ios::binary);
  const std::vector<std::uint8_t> dos = ReadAt(in, 0, pe::kDosHeaderSize);
  if (dos.size() != pe::kDosHeaderSize || Get16(dos.data()) != pe::kDosSignature) return {};
  const std::uint64_t peOffset = Get32(dos.data() + pe::kDosLfanew);
  const std::vector<std::uint8_t> coff = ReadAt(in, peOffset, pe::kOptionalHeader);
  if (coff.empty() || Get32(coff.data()) != pe::kPeSignature) return {};
  const unsigned sections = Get16(coff.data() + pe::kCoffSectionCount);
  const std::uint64_t table = peOffset + pe::kOptionalHeader + Get16(coff.data() + pe::kCoffOptionalHeaderSize);
  const std::vector<std::uint8_t> headers = ReadAt(in, table, sections * pe::kSectionHeaderSize);
  for (unsigned i = 0; i < sections && !headers.empty(); ++i) {
    const std::uint8_t* section = headers.data() + i * pe::kSectionHeaderSize;
    if (std::string(reinterpret_cast<const char*>(section + pe::kSectionName), 6) != std::string(".rsrc\0", 6)) continue;
    const std::uint32_t size = Get32(section + pe::kSectionRawSize);
    if (size > kMaxResourceBytes) return {};
    const std::vector<std::uint8_t> data = ReadAt(in, Get32(section + pe::kSectionRawPointer), size);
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
