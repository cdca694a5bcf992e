// The engine run: fresh context, archive processing, result mapping, the
// exception guard and the release of everything the engine holds.
#include "engine/engine_run.h"

#include <new>

#include "engine/archive_input.h"
#include "engine/central_directory.h"
#include "engine/engine_callbacks.h"
#include "engine/engine_result.h"
#include "engine/extract_loop.h"
#include "engine/extract_options.h"
#include "engine/extraction_context.h"
#include "foundation/disk_file.h"
#include "foundation/error_tracker.h"

namespace qrx {

namespace {

EngineResult ProcessArchive(ExtractionContext& ctx) {
  ErrorTracker& errors = Errors();
  const std::u16string archive = ctx.options->archiveName;
  EngineResult r = LocateArchive(ctx);
  if (r == ResultNoArchive) {
    errors.ReportOpenFailure(archive, archive);
  } else if (r == ResultError || r == ResultBadArchive) {
    errors.ReportCorruptArchive(archive);
  }
  if (r == ResultOk) {
    CountVolumeSizes(ctx);
    ctx.progressDone = 0;
    SeekArchive(ctx, static_cast<std::int64_t>(ctx.endRecord.centralDirOffset));
    r = RunExtractionLoop(ctx);
    if (r == ResultError) errors.ReportCorruptArchive(ctx.options->archiveName);
    if (r == ResultNoArchive || r == ResultArchiveIsFolder) errors.ReportOpenFailure(ctx.options->archiveName);
  }
  if (ctx.archiveFile) ctx.archiveFile->Close();
  ctx.archiveFile.reset();
  return r;
}

// Releases what the run holds, on every path out of it.
void ReleaseRun(ExtractionContext& ctx) {
  if (ctx.outputFile) {
    ctx.outputFile->Close();  // a partly written file stays on disk
    ctx.outputFile.reset();
  }
  ctx.decoderState.reset();  // cached decoding tables
  ctx.password.Clear();
  ctx.inputBlock.reset();
  ctx.inputPointer = ctx.heldBackPointer = nullptr;
  ctx.extraField.reset();
  ctx.cipherState.reset();   // wipes the key material
  if (ctx.archiveFile) ctx.archiveFile->Close();
  ctx.archiveFile.reset();
}

}  // namespace

std::uint32_t RunEngine(ExtractOptions& options, EngineCallbacks& callbacks) {
  ExtractionContext& ctx = EngineContext();
  ctx.Reset();
  ctx.options = &options;
  ctx.callbacks = &callbacks;
  ctx.inputBlock.reset(new (std::nothrow) std::uint8_t[kInputBlockSize + kInputHoldSize]);
  if (!ctx.inputBlock) {
    Errors().ReportOutOfMemory();
    return XC_MEMORY;
  }
  ctx.inputPointer = ctx.inputBlock.get();
  ctx.blockPosition = -1;

  std::uint32_t code = XC_SUCCESS;
  try {
    const EngineResult r = ProcessArchive(ctx);
    code = (ctx.stoppedByUser || callbacks.IsCancelRequested()) ? XC_USER_BREAK : ExitCodeForResult(r);
  } catch (QRX_EXIT thrown) {
    code = thrown;
  } catch (const std::bad_alloc&) {
    Errors().ReportOutOfMemory();
    code = XC_MEMORY;
  } catch (...) {
    Errors().ReportText(u"Internal error 1");
    code = XC_FATAL;
  }
  try {
    ReleaseRun(ctx);
  } catch (...) {
    // A close failure during clean-up is already reported; nothing more to do.
  }
  ctx.options = nullptr;
  ctx.callbacks = nullptr;
  if (code != 0) Errors().RaiseExitCode(static_cast<QRX_EXIT>(code));
  return code;
}

}  // namespace qrx
