// Locating the archive inside the module file (behind the executable image,
// possibly followed by a certificate table) and reading its central directory
// and local headers through the archive input.
//
//   module file:  [ executable image ][ local headers + data ... ][ central directory ]
//                 [ ZIP64 end record + locator ][ end record + comment ][ certificate table ]
//
// Archive offsets may count from the archive's start or from the file's
// start; extraBytes (real minus expected position of the end record) bridges
// the two and is added to every offset sought.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine_result.h"
#include "engine/extraction_context.h"

namespace qrx {

class DiskFile;

// Finds the end record (and a consistent ZIP64 end record), sets extraBytes and
// leaves the input after the first central header's signature. Returns
// ResultOk, ResultNoArchive, ResultArchiveIsFolder, ResultError (no end record,
// inconsistent offsets: work may go on) or ResultBadArchive.
EngineResult LocateArchive(ExtractionContext& ctx);

// Where the archive in the file `fileName` begins: the lowest file offset of
// its central directory, its end record and the local headers of this file's
// members, as the engine would find them. None when there is no archive. Made
// for start-up, before any engine run: reports nothing (a read error aside).
std::optional<std::int64_t> FindArchiveStart(const std::u16string& fileName);

// Where the module's own data (its language block) may lie up to: the
// archive's start (FindArchiveStart), else a certificate table's, which a
// signature leaves out; none when the file has neither.
std::optional<std::int64_t> ModuleDataEnd(const std::u16string& fileName);
// The same when the caller has already looked for the archive: `archiveStart`
// is what FindArchiveStart gave for `fileName`.
std::optional<std::int64_t> ModuleDataEnd(const std::u16string& fileName, std::optional<std::int64_t> archiveStart);

// File offset of the image's certificate table, 0 when it has none.
std::uint32_t CertificateTableOffset(DiskFile& file);

// The 4-byte signature at the input; none when the archive ends (or a read
// fails) before it.
std::optional<std::uint32_t> ReadSignature(ExtractionContext& ctx);

enum class HeaderField { kName, kExtra, kSkip };
// Reads a header's name (decoded into currentName, nameBytesCrc set), extra
// field (into extraField) or skips a comment. Returns ResultOk, ResultError
// (extra field shorter than declared) or ResultEndOfArchive. For names, `flags`
// is the general purpose flags (bit 11 may be set by the Unix UTF-8 rule), and
// `isCentral` enables that rule.
EngineResult ReadHeaderField(ExtractionContext& ctx, std::uint32_t length, HeaderField kind,
                             std::uint16_t& flags, bool isCentral);

// Fixed parts into ctx.centralHeader / ctx.localHeader. ResultOk or
// ResultEndOfArchive.
EngineResult ReadCentralHeader(ExtractionContext& ctx);
EngineResult ReadLocalHeader(ExtractionContext& ctx);

// Decodes raw entry-name bytes: UTF-8 with bit 11 (or Unix-made names that are
// UTF-8 by their lead bits, central headers only), otherwise OEM text, or ANSI
// text for some hosts. Slashes are not changed here.
std::u16string DecodeEntryName(const std::string& bytes, std::uint16_t& flags,
                               std::uint8_t versionMadeBy, std::uint8_t hostMadeBy, bool isCentral);

// Reads the rest of a central directory entry after its fixed part (see
// ReadCentralHeader): name, extra field, ZIP64 values, AES information, comment, Unicode path and
// times, into `entry` (name, sizes, offsets, crc, flags, times, aes, method).
// Returns the highest field result (ResultOk, ResultError or
// ResultEndOfArchive); reading stops at the first field above ResultWarning.
EngineResult ReadCentralFields(ExtractionContext& ctx, EntryRecord& entry);

}  // namespace qrx
