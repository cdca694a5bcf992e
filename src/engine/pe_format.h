// The fields of a Windows executable's headers that the engine and the
// distributor's tool read: where the PE headers start, which image it is,
// its sections and where its certificate table (the Authenticode signature)
// lies. Offsets are
// in bytes; the fields are little-endian (read with zip::Get16 / Get32).
//
//   DOS header         "MZ" ... e_lfanew at 60
//   at e_lfanew:       "PE\0\0", then the 20-byte COFF header (Machine first),
//                      then the optional header (Magic first), whose data
//                      directories end it: 8 bytes each, directory 4 being the
//                      certificate table (its first field a file offset).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrx::pe {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::uint16_t kDosSignature = 0x5A4D;  // "MZ"
constexpr std::size_t kDosLfanew = 60;            // e_lfanew: file offset of the PE signature

// From the PE signature.
constexpr std::uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr std::size_t kCoffMachine = 4;
constexpr std::size_t kCoffSectionCount = 6;         // NumberOfSections
constexpr std::size_t kCoffOptionalHeaderSize = 20;  // SizeOfOptionalHeader; the section table follows
constexpr std::size_t kOptionalHeader = 4 + 20;
constexpr std::uint16_t kMachineAmd64 = 0x8664;

// One entry of the section table.
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kSectionName = 0;         // 8 bytes, padded with zeros
constexpr std::size_t kSectionRawSize = 16;     // SizeOfRawData
constexpr std::size_t kSectionRawPointer = 20;  // PointerToRawData

// From the optional header.
constexpr std::size_t kOptionalMagic = 0;
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::size_t kRvaAndSizesCount32 = 92;  // NumberOfRvaAndSizes
constexpr std::size_t kRvaAndSizesCount64 = 108;
constexpr std::size_t kDataDirectories32 = 96;
constexpr std::size_t kDataDirectories64 = 112;
constexpr std::size_t kDataDirectorySize = 8;
constexpr std::uint32_t kCertificateDirectory = 4;
constexpr std::uint32_t kDataDirectoryCount = 16;

// From the PE signature, for each kind of image: the directory count and the
// certificate table's entry (its file offset, then its size).
constexpr std::size_t kRvaAndSizesCountAt32 = kOptionalHeader + kRvaAndSizesCount32;
constexpr std::size_t kRvaAndSizesCountAt64 = kOptionalHeader + kRvaAndSizesCount64;
constexpr std::size_t kCertificateEntryAt32 =
    kOptionalHeader + kDataDirectories32 + kCertificateDirectory * kDataDirectorySize;
constexpr std::size_t kCertificateEntryAt64 =
    kOptionalHeader + kDataDirectories64 + kCertificateDirectory * kDataDirectorySize;
// Everything up to the end of the last data directory of a PE32+ image.
constexpr std::size_t kHeadersThroughDirectories64 =
    kOptionalHeader + kDataDirectories64 + kDataDirectoryCount * kDataDirectorySize;

static_assert(kCertificateEntryAt32 == 152 && kCertificateEntryAt64 == 168 && kHeadersThroughDirectories64 == 264,
              "the PE/COFF format's own offsets");

}  // namespace qrx::pe
