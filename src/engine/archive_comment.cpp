// The archive comment (the installation script), read from the end of the
// module file without the engine's context.
#include <algorithm>
#include <memory>
#include <string>

#include "engine/central_directory.h"
#include "engine/engine_run.h"
#include "engine/zip_format.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"
#include "foundation/text_convert.h"

namespace qrx {

ArchiveComment ReadArchiveComment(const std::u16string& moduleFileName) {
  constexpr std::int64_t kTail = 65536;
  ArchiveComment comment;
  DiskFile file;
  if (!file.Open(moduleFileName, 0)) return comment;
  const std::uint32_t certificates = CertificateTableOffset(file);
  const std::int64_t length = file.Length();
  const std::int64_t size = std::min(length, kTail);
  const std::int64_t start = length - size;
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[static_cast<std::size_t>(size) + 1]);
  file.Seek(start, 0);
  std::int64_t got = 0;
  while (got < size) {
    const std::int32_t n = file.Read(buffer.get() + got, static_cast<std::uint32_t>(size - got));
    if (n <= 0) break;
    got += n;
  }
  file.Close();
  // The last end record signature that leaves room for the 22-byte record.
  for (std::int64_t i = got - static_cast<std::int64_t>(zip::kEndRecordSize); i >= 0; --i) {
    const std::uint8_t* record = buffer.get() + i;
    if (zip::Get32(record) != zip::kEndRecordSignature) continue;
    const std::uint32_t declared = zip::Get16(record + zip::kEndCommentLength);
    if (declared == 0) return comment;
    if (certificates != 0 && start + i >= static_cast<std::int64_t>(certificates)) {
      Errors().ReportMessage(MK_COMMENT_CORRUPT);
      comment.present = true;  // an empty comment
      return comment;
    }
    const std::int64_t available = got - i - static_cast<std::int64_t>(zip::kEndRecordSize);
    const auto count = static_cast<std::size_t>(std::min<std::int64_t>(declared, available));
    const char* text = reinterpret_cast<const char*>(record + zip::kEndRecordSize);
    std::string bytes(text, count);  // the conversion stops at the first zero byte
    AnsiToWide(bytes, comment.text);
    comment.present = true;
    comment.length = declared;
    return comment;
  }
  return comment;
}

}  // namespace qrx
