// The engine's context set up as its run sets it up, then LocateArchive and
// the central headers one after another, without extracting anything.
#include "qrxsfx/archive_map.h"

#include <filesystem>
#include <new>

#include "engine/archive_input.h"
#include "engine/central_directory.h"
#include "engine/engine_callbacks.h"
#include "engine/extract_options.h"
#include "engine/extraction_context.h"
#include "engine/zip_format.h"
#include "foundation/disk_file.h"
#include "foundation/text_convert.h"
#include "qrxsfx/engine_report.h"

namespace qrxsfx {
namespace {

class QuietCallbacks final : public qrx::QuietEngineCallbacks {
 public:
};

// Starts at the central directory's offset and takes each header in turn until a different
// signature turns up. Each early return leaves directoryComplete false, and entries read before it
// stay in the map.
void ReadDirectory(qrx::ExtractionContext& ctx, ArchiveMap& map) {
  using namespace qrx::zip;
  qrx::SeekArchive(ctx, static_cast<std::int64_t>(ctx.endRecord.centralDirOffset));
  for (;;) {
    std::uint8_t signature[4];
    if (qrx::ReadArchiveBytes(ctx, signature, 4) != 4) return;
    if (Get32(signature) != kCentralHeaderSignature) {
      // With totalEntries 3, three entries followed by an end record count as complete; the same
      // three followed by other bytes do not.
      map.directoryComplete = map.entries.size() == ctx.endRecord.totalEntries &&
                              (Get32(signature) == kEndRecordSignature || Get32(signature) == kZip64EndRecordSignature);
      return;
    }
    if (qrx::ReadCentralHeader(ctx) != 0) return;
    qrx::EntryRecord entry;
    // A result of 1 still keeps the entry and the walk goes on; only a higher one ends it.
    if (qrx::ReadCentralFields(ctx, entry) > 1) return;
    map.entries.push_back(std::move(entry));
  }
}

}  // namespace

ArchiveMap ReadArchiveMap(const std::string& path) {
  ArchiveMap map;
  EngineReport report;
  QuietCallbacks callbacks;
  qrx::ExtractOptions options;
  qrx::Utf8ToWide(path, options.archiveName);
  qrx::ExtractionContext& ctx = qrx::EngineContext();
  ctx.Reset();
  // The context keeps pointers to locals of this function, so it must not be used with them after
  // the return.
  ctx.options = &options;
  ctx.callbacks = &callbacks;
  ctx.inputBlock.reset(new std::uint8_t[qrx::kInputBlockSize + qrx::kInputHoldSize]);
  ctx.inputPointer = ctx.inputBlock.get();
  ctx.blockPosition = -1;
  try {
    map.locateResult = qrx::LocateArchive(ctx);
    map.archiveLength = ctx.archiveLength;
    std::error_code error;
    // With an error code passed in, file_size does not throw; a failure returns the largest
    // unsigned value, which becomes -1 here.
    map.fileLength = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    map.endRecordOffset = ctx.realEndOffset;
    map.extraBytes = ctx.extraBytes;
    map.end = ctx.endRecord;
    if (map.locateResult == 0) ReadDirectory(ctx, map);
    map.zip64 = ctx.zip64;
  } catch (qrx::QRX_EXIT) {
    // This also replaces a locateResult of 0 when the engine gives up later, inside the directory;
    // values copied before that remain.
    map.locateResult = -1;  // the engine gave up; its lines say why
  }
  if (ctx.archiveFile) ctx.archiveFile->Close();
  ctx.Reset();
  map.lines = std::move(report.lines);
  return map;
}

// Names come out in the order of map.entries, index for index, so "sub\f.txt" in entry 2 is
// "sub/f.txt" in name 2.
std::vector<std::string> MemberNames(const ArchiveMap& map) {
  std::vector<std::string> names;
  for (const qrx::EntryRecord& entry : map.entries) {
    std::string name = qrx::WideToUtf8(entry.name);
    for (char& c : name) {
      if (c == '\\') c = '/';
    }
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace qrxsfx
