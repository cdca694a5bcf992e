// State of one extraction loop, shared by its central pass
// (extract_loop.cpp) and its local pass (local_entry.cpp).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <functional>
#include <set>

#include "engine/engine_result.h"
#include "engine/entry_checks.h"
#include "engine/entry_record.h"
#include "engine/extraction_context.h"
#include "engine/output_files.h"

namespace qrx {

// Lives for one RunExtractionLoop; released also when a QRX_EXIT passes through.
struct LoopState {
  std::uint32_t headersRead = 0;         // central headers read, kept or dropped
  std::uint32_t unsupportedCount = 0;    // entries dropped for their method or version
  std::uint32_t wrongPasswordCount = 0;
  std::int64_t lastEntryIndex = -1;      // last entry that reached its local header
  std::int64_t entriesSeen = 0;  // entries that reached the local pass, over all blocks
  bool badDirectoryEnd = false;
  bool stop = false;
  bool passwordCancelled = false;
  // The user ended the extraction: the password prompt or the overwrite
  // question was cancelled, or the cancel flag was seen.
  bool stoppedByUser = false;
  bool endLoop = false;          // ends the whole loop at once (password prompt cancelled)
  std::int64_t rememberedExtraBytes = 0;  // set aside by the local-header retry rule
  OverlapTracker overlaps;
  // The current folder when the loop started, which output names are relative
  // to; empty when it could not be read.
  std::u16string outputFolder;
  FolderTimes folderTimes;
  // Folders on the way to output names, as written in them, already seen to
  // be real folders and not links (so each is asked about once per run);
  // looked up by view, without a copy of the name's prefix.
  std::set<std::u16string, std::less<>> plainFolders;
  EngineResult result = ResultOk;        // the highest engine result so far

  void Raise(EngineResult r) { result = std::max(result, r); }
};

// Handles one entry of a block: volume, local header, member settings, output
// name, overlap check, folder or existing-file decision, password, member.
// False ends the block.
bool LocalEntry(ExtractionContext& ctx, LoopState& st, EntryRecord& entry);

}  // namespace qrx
