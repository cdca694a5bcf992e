// The portable rules of the main routine's start and wind-down: the
// "sfxstime" text, which temporary folders may be removed, the cancel rule
// and the final exit code with the SetupCode adjustment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qrx {

struct SfxSession;
class ErrorTracker;

struct StartTimeFields {
  int year, month, day, hour, minute, second, milliseconds;
};

// "YYYY-MM-DD-hh-mm-ss-mmm": the year in four columns, the other fields zero
// padded (23 units for years 1000 to 9999).
std::u16string FormatStartTime(const StartTimeFields& time);

// True when the last component of `folder` begins with "QrxSFX" (the first
// six characters compared case-insensitively). Only such a folder is ever
// removed at wind-down; anything else is left on disk.
bool IsRemovableTempFolder(std::u16string_view folder);

// Whether wind-down removes the session's temporary folder: only one this
// process created when its installation started, and only under a "QrxSFX"
// name. A folder another installer made under the same name is its own.
bool MayRemoveTempFolder(const SfxSession& session);

// A run that was cancelled and has no error code yet ends with XC_USER_BREAK;
// an earlier code is kept. This and FinalExitCode are the last of the
// exit-code rules listed in foundation/exit_codes.h.
void ApplyCancelRule(ErrorTracker& tracker, const SfxSession& session);

// The process exit code from the tracker's code and the setup program's
// result. With SetupCode enabled: a known setup exit code replaces the
// tracker's code and gains a positive offset; without one, a negative offset
// adds its magnitude to the tracker's code. Additions wrap modulo 2^32.
std::uint32_t FinalExitCode(std::uint32_t trackerCode, const SfxSession& session);

// Whether a run whose error tracker ends with `trackerCode` removes what it
// created (the install journal): a cancelled run, one that installed no file
// (XC_NO_FILES), one that needs elevation, and the errors that stop the
// extraction or leave its state unknown (XC_FATAL, XC_WRITE, XC_BAD_REQUEST,
// XC_MEMORY, XC_READ). Success, a warning, and the codes of a failure that
// concerns single files while the others were installed (a damaged member,
// XC_CRC; a file that could not be opened or created, XC_OPEN, XC_CREATE)
// keep what was installed: the code and the log say what is missing.
bool EndsInRollBack(std::uint32_t trackerCode);

// Whether wind-down takes back what the run created: a run the user stopped
// while it installed (Cancel, also in the replace question), whatever code an
// earlier error left; otherwise as EndsInRollBack says, except for a window
// that was closed with Cancel after the run had finished (the cancel stopped
// nothing). The caller adds what keeps the files whatever the code: a
// temporary folder (it goes whole) and a setup program started on them.
bool TakesBackInstallation(std::uint32_t trackerCode, const SfxSession& session);

// What -sm needs to know beyond the exit code.
struct InstallerFamilyFacts {
  bool restart_needed = false;  // files were left for removal at restart
  bool disk_full = false;       // a failure was reported with the disk full
};

// -sm: the exit code (after SetupCode) in the Windows Installer family that
// deployment tools know: 0 stays 0, or 3010 when a restart is needed; a cancel
// (255) gives 1602; 740 stays; a code of that family (112, 1602, 1603, 1641,
// 3010) passes unchanged; any other failure gives 112 when the disk was full
// and 1603 otherwise.
std::uint32_t InstallerFamilyCode(std::uint32_t code, const InstallerFamilyFacts& facts);

}  // namespace qrx
