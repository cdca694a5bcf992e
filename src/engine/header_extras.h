// What the central and the local header readers take from the extra field
// just read (ctx.extraField) in the same way: the ZIP64 values of the
// header's sizes (and, central only, its local header offset and disk), and
// the name of a Unicode path block.
#pragma once

#include <optional>
#include <string>

#include "engine/entry_record.h"
#include "engine/extra_fields.h"
#include "engine/extraction_context.h"

namespace qrx {

// The header's values, those that hold their take-from-ZIP64 value
// (0xFFFFFFFF; disk 0xFFFF) replaced from the ZIP64 block. Sets ctx.zip64
// when there is such a block.
Zip64Values HeaderZip64Values(ExtractionContext& ctx, const CentralHeader& header);
Zip64Values HeaderZip64Values(ExtractionContext& ctx, const LocalHeader& header);

// The name of the Unicode path block when it belongs to the name just read
// (its CRC equals ctx.nameBytesCrc): its UTF-8 text decoded, slashes turned
// into backslashes as in every header name.
std::optional<std::u16string> UnicodePathName(const ExtractionContext& ctx);

}  // namespace qrx
