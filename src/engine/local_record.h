// Reading an entry's local record for the local pass of the extraction loop:
// the volume that holds it, its header with the retry rules for offsets that
// count from elsewhere, its name and extra field, and the member settings they
// give (sizes, CRC, times, method and AES information).
#pragma once

#include "engine/entry_record.h"
#include "engine/extract_loop_state.h"
#include "engine/extraction_context.h"

namespace qrx {

// Leaves the input at the member's packed data with memberSize,
// memberBytesLeft, expectedCrc, the member times, memberMethod and memberAes
// set, local values over the entry's. `first`: the archive's first entry,
// which may set extraBytes aside. False when the record is missing or
// unreadable: reported and raised in `st`, the entry is skipped.
bool ReadLocalRecord(ExtractionContext& ctx, LoopState& st, const EntryRecord& entry, bool first);

}  // namespace qrx
