// The engine's internal results and their mapping to process exit codes.
#pragma once

#include <cstdint>

namespace qrx {

enum EngineResult : std::int32_t {
  ResultOk = 0,                 // all selected entries extracted
  ResultWarning = 1,            // minor problem
  ResultError = 2,              // archive inconsistencies or a damaged member
  ResultBadArchive = 3,         // archive unusable
  ResultNoMemory = 6,           // out of memory while decoding
  ResultNoArchive = 9,          // archive missing or not openable
  ResultNothingMatched = 11,    // no entry matched the masks
  ResultBadPasswordEntry = 12,  // per entry only: a password supplied in advance is wrong
  ResultDiskFull = 50,          // not produced
  ResultEndOfArchive = 51,      // the archive ended early
  ResultCannotCreate = 52,      // an output file could not be created
  ResultArchiveIsFolder = 76,   // the archive name names a folder
  ResultUserBreak = 80,         // not produced; cancelling goes through the cancel flag
  ResultSomeUnsupported = 81,   // some entries had an unknown method or version
  ResultAllBadPassword = 82,    // every entry failed with a wrong password
};

// Exit code (a QRX_EXIT value) for an engine result; unknown values give 1.
// RunEngine raises it in the error tracker, whose precedence then decides;
// the rules that follow at wind-down are listed in foundation/exit_codes.h.
std::uint32_t ExitCodeForResult(std::int32_t result);

}  // namespace qrx
