// The engine's entry points: RunEngine extracts the archive named in the
// options into the current folder, and ReadArchiveComment reads the archive
// comment (the installation script) without running the engine.
#pragma once

#include <cstdint>
#include <string>

namespace qrx {

class EngineCallbacks;
struct ExtractOptions;

// Resets the process's ExtractionContext, locates the archive, extracts every
// selected entry into the current folder and releases everything. Returns the
// exit code (a QRX_EXIT value, 0..255: ExitCodeForResult of the engine's
// result, XC_USER_BREAK when cancelled), which is also raised in the error
// tracker when not 0 (the exit-code rules: foundation/exit_codes.h). Catches QRX_EXIT (its value is the exit code),
// std::bad_alloc (XC_MEMORY) and anything else (XC_FATAL after
// "Internal error 1"). `options` may be changed by the user's "all" answers.
std::uint32_t RunEngine(ExtractOptions& options, EngineCallbacks& callbacks);

struct ArchiveComment {
  bool present = false;      // false: no comment (or none that can be trusted)
  std::u16string text;       // converted with the ANSI code page, up to a zero byte
  std::uint32_t length = 0;  // comment length in bytes
  bool cut = false;          // the file (or its certificate table) begins before the comment ends
};

// Finds the end record in the last 64 KiB of the module file and returns its
// comment. A record at or behind the certificate table reports
// MK_COMMENT_CORRUPT and gives an empty comment.
ArchiveComment ReadArchiveComment(const std::u16string& moduleFileName);

}  // namespace qrx
