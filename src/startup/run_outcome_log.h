// The run log's lines about how a run ended: what a rollback removed and
// left, the programs Setup and Presetup started, and files in use.
#pragma once

#include <string>
#include <vector>

namespace qrx {

struct RollBackResult;
struct StartedProgram;

// "removed what this run had created: 3 files, 1 folder", then one line for
// each path that could not be removed. Nothing when nothing was created.
std::vector<std::u16string> RollBackLogLines(const RollBackResult& result);

// "Setup program: setup.exe /quiet: exit code 3" (or "not waited for", "could
// not be started"); "Presetup program: ..." for Presetup.
std::u16string StartedProgramLogLine(const StartedProgram& program);

// "in use by another program: C:\App\app.exe (held by: Notepad)".
std::u16string LockedFileLogLine(const std::u16string& path, const std::vector<std::u16string>& holders);

}  // namespace qrx
