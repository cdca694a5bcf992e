// The extraction loop: reads the central directory in blocks of 64 selected
// entries (all of them for a split archive) and extracts each block's members,
// then applies the folder times and sums up the run in one engine result.
#pragma once

#include <string>

#include "engine/engine_result.h"
#include "engine/extraction_context.h"

namespace qrx {

// Expects LocateArchive and SeekArchive(centralDirOffset) to have run.
EngineResult RunExtractionLoop(ExtractionContext& ctx);

}  // namespace qrx
