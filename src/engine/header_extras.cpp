// The ZIP64 values and the Unicode path name both header readers apply.
#include "engine/header_extras.h"

#include <algorithm>

#include "engine/central_directory.h"
#include "engine/zip_format.h"

namespace qrx {
namespace {

// Values come in as a copy and go back as the helper left them, so callers get a usable result
// with or without a ZIP64 block. The flag in ctx is set here but not cleared, so it outlasts this
// header.
Zip64Values ApplyZip64(ExtractionContext& ctx, Zip64Values values, bool isLocal) {
  if (ApplyZip64Extra(ctx.extraField.get(), ctx.extraFieldLength, isLocal, values)) ctx.zip64 = true;
  return values;
}

}  // namespace

Zip64Values HeaderZip64Values(ExtractionContext& ctx, const CentralHeader& header) {
  Zip64Values values;
  // Each flag is judged on its own: size 0xFFFFFFFF with packedSize 1000 requests the size alone,
  // and 1000 is passed on as read.
  values.wantSize = header.size == 0xFFFFFFFF;
  values.wantPackedSize = header.packedSize == 0xFFFFFFFF;
  values.wantOffset = header.localHeaderOffset == 0xFFFFFFFF;
  values.wantDisk = header.diskNumberStart == 0xFFFF;
  values.size = header.size;
  values.packedSize = header.packedSize;
  values.offset = header.localHeaderOffset;
  values.disk = header.diskNumberStart;
  return ApplyZip64(ctx, values, false);
}

Zip64Values HeaderZip64Values(ExtractionContext& ctx, const LocalHeader& header) {
  Zip64Values values;
  // A local header has no offset or disk field, so those two members keep their defaults.
  values.wantSize = header.size == 0xFFFFFFFF;
  values.wantPackedSize = header.packedSize == 0xFFFFFFFF;
  values.size = header.size;
  values.packedSize = header.packedSize;
  return ApplyZip64(ctx, values, true);
}

std::optional<std::u16string> UnicodePathName(const ExtractionContext& ctx) {
  std::string utf8;
  // Call this before another header is read, because the extra field and the name CRC in ctx must
  // belong to the same entry.
  if (!ReadUnicodePathExtra(ctx.extraField.get(), ctx.extraFieldLength, ctx.nameBytesCrc, utf8)) {
    return std::nullopt;
  }
  // The block's text is UTF-8 whatever the entry's own flags say, so the flag is supplied here.
  std::uint16_t utf8Flags = zip::kFlagUtf8Name;
  std::u16string name = DecodeEntryName(utf8, utf8Flags, 0, 0, false);
  std::replace(name.begin(), name.end(), u'/', u'\\');
  return name;
}

}  // namespace qrx
