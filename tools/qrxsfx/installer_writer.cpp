// The output goes to a temporary file beside the target. Each member's local
// header is written with the sizes unknown, the data follows, and the header
// is written again in place once CRC and sizes are known, so no data
// descriptors are needed.
#include "qrxsfx/installer_writer.h"

#include <fstream>
#include <iterator>
#include <optional>

#include <libdeflate.h>

#include "engine/zip_format.h"
#include "qrxsfx/archive_map.h"
#include "qrxsfx/command_arguments.h"
#include "qrxsfx/member_encryption.h"
#include "qrxsfx/module_image.h"
#include "qrxsfx/output_file.h"
#include "qrxsfx/parallel_deflate.h"
#include "qrxsfx/parallel_lzma.h"
#include "qrxsfx/pe_image.h"
#include "qrxsfx/tool_platform.h"
#include "qrxsfx/zip_records.h"

namespace qrxsfx {
namespace {

using qrx::zip::kMethodDeflate;
using qrx::zip::kMethodLzma;
using qrx::zip::kMethodStored;

std::string SystemError(const std::string& what) { return what + ": " + LastSystemError(); }

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

class Writer {
 public:
  Writer(const InstallerSpec& spec, const std::vector<SourceEntry>& entries, InstallerSummary& summary)
      : spec_(spec), entries_(entries), summary_(summary) {}

  bool Run(std::string& error) {
    std::vector<std::uint8_t> module;
    if (!ReadWholeFile(spec_.module, module)) return Fail(error, SystemError(spec_.module));
    if (!PlaceModuleExtras(module, spec_.language, spec_.preload, error)) return false;
    if (!out_.Create(spec_.output)) return Fail(error, SystemError(spec_.output));
    if (!out_.Append(module)) return Fail(error, SystemError(spec_.output));
    summary_.moduleBytes = module.size();

    std::vector<PieceRequest> requests;
    std::vector<LzmaRequest> lzmaRequests;
    for (const SourceEntry& entry : entries_) {
      if (entry.isFolder) continue;
      if (spec_.compression == Compression::kLzma) {
        lzmaRequests.push_back({entry.path, entry.size});
        continue;
      }
      std::vector<PieceRequest> pieces = PiecesOf(entry.path, entry.size);
      requests.insert(requests.end(), std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    }
    PieceCompressor compressor(spec_.level, spec_.threads, std::move(requests));
    if (!lzmaRequests.empty()) lzma_.emplace(spec_.level, spec_.threads, std::move(lzmaRequests));
    for (const SourceEntry& entry : entries_) {
      if (!WriteMember(entry, compressor, error)) return false;
    }
    if (!WriteDirectory()) return Fail(error, SystemError(spec_.output));
    summary_.outputBytes = out_.Position();
    if (!out_.Keep(spec_.output)) return Fail(error, SystemError(spec_.output));
    return true;
  }

 private:
  static bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
  }

  bool WriteMember(const SourceEntry& entry, PieceCompressor& compressor, std::string& error) {
    MemberRecord m;
    m.name = entry.name;
    m.modified = entry.modified;
    m.localOffset = out_.Position();
    m.size = entry.size;
    m.aes = !entry.isFolder && !spec_.password.empty();
    // The packed size never exceeds the size plus the encryption's additions:
    // data that does not shrink is stored.
    m.zip64Local = entry.size + (m.aes ? kAesPrefixBytes + kAesCodeBytes : 0) >= kZip64Threshold;
    m.attributes = entry.isFolder ? kDosAttributeFolder
                                  : kDosAttributeArchive | (entry.readOnly ? kDosAttributeReadOnly : 0);
    if (!out_.Append(LocalHeader(m))) return Fail(error, SystemError(spec_.output));
    const std::uint64_t headerEnd = out_.Position();
    // An encrypted member's data begins with its salt and verification value.
    if (m.aes && !out_.Append(std::vector<std::uint8_t>(kAesPrefixBytes))) return Fail(error, SystemError(spec_.output));
    const std::uint64_t dataStart = out_.Position();
    if (!entry.isFolder) {
      if (!WriteData(entry, m, compressor, dataStart, error)) return false;
      m.packedSize = out_.Position() - headerEnd;
      const std::vector<std::uint8_t> header = LocalHeader(m);
      if (!out_.WriteAt(m.localOffset, header.data(), header.size())) return Fail(error, SystemError(spec_.output));
      ++summary_.files;
      if (spec_.progress) spec_.progress(summary_.files, bytesDone_);
      summary_.dataBytes += m.size;
      summary_.packedBytes += m.packedSize;
    } else {
      ++summary_.folders;
    }
    members_.push_back(std::move(m));
    return true;
  }

  // The member's data: stored, deflated or LZMA, then encrypted when a password is given.
  bool WriteData(const SourceEntry& entry, MemberRecord& m, PieceCompressor& compressor, std::uint64_t dataStart,
                 std::string& error) {
    if (lzma_) return WriteLzmaData(entry, m, dataStart, error);
    std::uint32_t crc = 0;
    m.method = kMethodStored;
    const std::size_t pieceCount = static_cast<std::size_t>((entry.size + kPieceSize - 1) / kPieceSize);
    std::uint64_t written = 0;
    for (std::size_t i = 0; i < pieceCount; ++i) {
      Piece piece = compressor.Take(nextPiece_++);
      if (!piece.error.empty()) return Fail(error, piece.error);
      crc = libdeflate_crc32(crc, piece.data.data(), piece.data.size());
      // A file of one piece is stored when deflating does not make it smaller;
      // a longer file is deflated piece by piece and reconsidered at its end.
      const bool deflated = !piece.deflated.empty() && (pieceCount > 1 || piece.deflated.size() < piece.data.size());
      if (deflated) m.method = kMethodDeflate;
      const std::vector<std::uint8_t>& bytes = deflated ? piece.deflated : piece.data;
      if (!out_.Append(bytes)) return Fail(error, SystemError(spec_.output));
      written += bytes.size();
      bytesDone_ += piece.data.size();
      if (spec_.progress) spec_.progress(summary_.files, bytesDone_);
    }
    if (m.method == kMethodDeflate && pieceCount > 1 && written >= entry.size) {
      if (!RewriteStored(entry, dataStart, error)) return false;
      m.method = kMethodStored;
    }
    m.crc = crc;
    return Encrypt(m, dataStart, error);
  }

  // The file's LZMA stream (with its end marker, bit 1), or the file itself
  // when that is no larger.
  bool WriteLzmaData(const SourceEntry& entry, MemberRecord& m, std::uint64_t dataStart, std::string& error) {
    LzmaMember member = lzma_->Take(nextFile_++);
    if (!member.error.empty()) return Fail(error, member.error);
    m.crc = member.crc;
    if (member.packed.empty()) {
      m.method = kMethodStored;
      if (!RewriteStored(entry, dataStart, error)) return false;
    } else {
      m.method = kMethodLzma;
      m.lzmaEndMarker = true;
      if (!out_.Append(member.packed)) return Fail(error, SystemError(spec_.output));
    }
    bytesDone_ += entry.size;
    if (spec_.progress) spec_.progress(summary_.files, bytesDone_);
    return Encrypt(m, dataStart, error);
  }

  bool Encrypt(MemberRecord& m, std::uint64_t dataStart, std::string& error) {
    if (!m.aes) return true;
    m.crc = 0;  // AE-2: the authentication code stands in for the CRC
    return EncryptMemberData(out_, dataStart, spec_.password, error);
  }

  // Replaces the member's deflated data (which came out no smaller than the
  // file) by the file's bytes.
  bool RewriteStored(const SourceEntry& entry, std::uint64_t dataStart, std::string& error) {
    if (!out_.TruncateTo(dataStart)) return Fail(error, SystemError(spec_.output));
    SystemFile in;
    if (!in.OpenRead(entry.path)) return Fail(error, SystemError(entry.path));
    std::vector<std::uint8_t> buffer(kPieceSize);
    std::uint64_t done = 0;
    bool ok = true;
    while (ok && done < entry.size) {
      std::size_t got = 0;
      const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(entry.size - done, buffer.size()));
      ok = in.ReadAt(done, buffer.data(), count, got) && got > 0 && out_.Append(buffer.data(), got);
      done += got;
    }
    return ok || Fail(error, entry.path + ": could not be read again");
  }

  bool WriteDirectory() {
    const std::uint64_t directoryOffset = out_.Position();
    for (const MemberRecord& m : members_) {
      if (!out_.Append(CentralHeader(m))) return false;
      if (m.size >= kZip64Threshold || m.packedSize >= kZip64Threshold || m.localOffset >= kZip64Threshold) {
        summary_.zip64 = true;
      }
    }
    const std::uint64_t directorySize = out_.Position() - directoryOffset;
    // The largest values are themselves the ZIP marks for "see the Zip64 record", hence >=: 65534
    // members fit the plain end record, 65535 do not. The flag set here is for the summary and
    // does not steer what EndRecords writes.
    if (members_.size() >= 0xFFFF || directoryOffset >= 0xFFFFFFFF || directorySize >= 0xFFFFFFFF) {
      summary_.zip64 = true;
    }
    return out_.Append(EndRecords(members_.size(), directoryOffset, directorySize, spec_.comment));
  }

  const InstallerSpec& spec_;
  const std::vector<SourceEntry>& entries_;
  InstallerSummary& summary_;
  OutputFile out_;
  std::vector<MemberRecord> members_;
  std::size_t nextPiece_ = 0;
  std::optional<LzmaCompressor> lzma_;  // with Compression::kLzma
  std::size_t nextFile_ = 0;
  std::uint64_t bytesDone_ = 0;
};

}  // namespace

bool WriteInstaller(const InstallerSpec& spec, const std::vector<SourceEntry>& entries, InstallerSummary& summary,
                    std::string& error) {
  // Clears counts from an earlier call, since the writer adds to them. After a failure they cover
  // just the part that was done.
  summary = InstallerSummary{};
  return Writer(spec, entries, summary).Run(error);
}

std::string ModuleProblem(const std::string& path) {
  if (IsDeviceOrPipe(path)) return path + " is not a 64-bit Windows program";
  const PeImage image = ReadPeImage(path);
  if (!image.isPe || !image.is64) return path + " is not a 64-bit Windows program";
  if (image.certificateOffset != 0) {
    return path + " is signed; build from the unsigned module and sign the installer afterwards";
  }
  if (ReadArchiveMap(path).locateResult == 0) {
    return path + " already has an archive appended; give the bare module";
  }
  return {};
}

}  // namespace qrxsfx
