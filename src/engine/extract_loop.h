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

// The output name of an entry made safe to create below the current folder:
// everything up to the last parent reference, drive, server and share, leading
// separators and dot components is dropped; a colon left over becomes "_" and
// a component that names a device ("CON", "nul.txt", "COM1") gets a "_" in front.
std::u16string SafeOutputName(const std::u16string& name);

}  // namespace qrx
