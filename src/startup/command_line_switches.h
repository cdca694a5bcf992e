// The module's command-line switches: -d<folder>, -el<id>, -p<password>,
// -s / -s1 / -s2, -sp<parameters>, -sq (unattended: no window of any kind and
// nothing that waits; with -s2 the progress window alone), -sl<file> (the run
// log), -sm (exit codes of the Windows Installer family) and -h or /? (the
// list of switches). The forms other installers use are taken too: /D=<folder>
// and -d=<folder> (a leading "=" is dropped: no folder name starts with it;
// as the last switch and unquoted, its value runs to the end of the line,
// blanks included, as other installers take it) and /LOG=<file> for -sl<file>. A switch starts with "-" or "/", its letters
// are compared case-insensitively and its value is the rest of the same
// token. Everything else is ignored without a message; the last occurrence of
// a switch wins. The first token (the program) is never read.
#pragma once

#include <string>

namespace qrx {

struct SfxSession;

void ParseCommandLineSwitches(const std::u16string& line, SfxSession& session);

// Only -sq and -sl of `line`, read by the same rules, with nothing else
// touched: for the DLL check, which runs before the switches are applied and
// must not show its box in the unattended mode either.
struct UnattendedSwitches {
  bool unattended = false;
  std::u16string log_file;
};
UnattendedSwitches ReadUnattendedSwitches(const std::u16string& line);

}  // namespace qrx
