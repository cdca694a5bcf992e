// The archive comment (the installation script), read from the end of the
// module file without the engine's context.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/central_directory.h"
#include "engine/engine_run.h"
#include "engine/zip_format.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/text_convert.h"

namespace qrx {
namespace {

constexpr std::int64_t kTail = 65536;

// The last 64 KiB of the file before `end` (all of it when shorter).
struct Tail {
  std::vector<std::uint8_t> bytes;
  std::int64_t start = 0;  // file offset of bytes[0]
};

Tail ReadTail(DiskFile& file, std::int64_t end) {
  Tail tail;
  const std::int64_t size = std::min(end, kTail);
  tail.start = end - size;
  tail.bytes.resize(static_cast<std::size_t>(size));
  file.Seek(tail.start, 0);
  std::int64_t got = 0;
  while (got < size) {
    const std::int32_t n = file.Read(tail.bytes.data() + got, static_cast<std::uint32_t>(size - got));
    if (n <= 0) break;
    got += n;
  }
  tail.bytes.resize(static_cast<std::size_t>(got));
  return tail;
}

// The offset in `tail` of the last end record signature that leaves room for
// the 22-byte record.
std::optional<std::size_t> LastEndRecord(const Tail& tail) {
  for (std::int64_t i = static_cast<std::int64_t>(tail.bytes.size()) - static_cast<std::int64_t>(zip::kEndRecordSize);
       i >= 0; --i) {
    if (zip::Get32(tail.bytes.data() + i) == zip::kEndRecordSignature) return static_cast<std::size_t>(i);
  }
  return std::nullopt;
}

}  // namespace

ArchiveComment ReadArchiveComment(const std::u16string& moduleFileName) {
  ArchiveComment comment;
  DiskFile file;
  if (!file.Open(moduleFileName, 0)) return comment;
  // Searched for as the engine searches for the end record: only in the part
  // of the file before a certificate table, which a signature leaves out.
  const std::uint32_t certificates = CertificateTableOffset(file);
  const std::int64_t fileLength = file.Length();
  const std::int64_t signedEnd = certificates != 0 ? std::min<std::int64_t>(fileLength, certificates) : fileLength;
  const Tail tail = ReadTail(file, signedEnd);
  const std::optional<std::size_t> found = LastEndRecord(tail);
  if (!found) {
    // A record only inside the certificate table is not the archive's.
    if (signedEnd < fileLength && LastEndRecord(ReadTail(file, fileLength))) {
      Errors().ReportMessage(MK_COMMENT_CORRUPT);
      comment.present = true;  // an empty comment
    }
    return comment;
  }
  file.Close();
  const std::uint8_t* record = tail.bytes.data() + *found;
  const std::uint32_t declared = zip::Get16(record + zip::kEndCommentLength);
  if (declared == 0) return comment;
  const std::size_t available = tail.bytes.size() - *found - zip::kEndRecordSize;
  const std::size_t count = std::min<std::size_t>(declared, available);
  const char* text = reinterpret_cast<const char*>(record + zip::kEndRecordSize);
  std::string bytes(text, count);  // the conversion stops at the first zero byte
  AnsiToWide(bytes, comment.text);
  comment.present = true;
  comment.length = declared;
  comment.cut = count < declared;
  return comment;
}

}  // namespace qrx
