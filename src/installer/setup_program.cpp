// The setup program's command split, shell request, wait and exit code.
#include "installer/setup_program.h"

#include <algorithm>

#include "foundation/path_name.h"
#include "session/sfx_session.h"

namespace qrx {

// Runs one setup command from text to exit code. RunSetupProgram sets the order: split the text,
// build the shell request, start it, then hide the dialog and wait if the run depends on the
// program's end, and finally release the process handle. The split looks at characters alone;
// whether the program exists is asked later, in MakeRequest. The session supplies the mode flags
// and receives the exit code and the cleanup delay, so results build up over several commands.
SetupCommandParts SplitSetupCommand(std::u16string text) {
  SetupCommandParts parts;
  const std::size_t programStart = !text.empty() && text[0] == u'"' ? 1 : 0;
  std::size_t programEnd = text.size();
  std::size_t parametersStart = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'"') {
      const std::size_t close = text.find(u'"', i + 1);
      if (close == std::u16string::npos) break;  // never closed: no split
      // Turning the closing quote into a space lets the test below split there, while spaces
      // between the quotes are jumped over: «"a b.exe"» gives the program «a b.exe».
      text[close] = u' ';
      i = close;
    }
    if (text[i] == u' ') {
      programEnd = i;
      parametersStart = i + 1;
      parts.has_parameters = true;
      break;
    }
    // Looking one character ahead keeps the slash in the parameters and never splits at a leading
    // one. In «setup.exe/s» the match comes at i = 8, so both positions become 9.
    if (i + 1 < text.size() && text[i + 1] == u'/') {
      programEnd = i + 1;
      parametersStart = i + 1;
      parts.has_parameters = true;
      break;
    }
  }
  // The min keeps the unsigned length from wrapping below zero.
  parts.program = text.substr(programStart, programEnd - std::min(programStart, programEnd));
  if (parts.has_parameters) parts.parameters = text.substr(parametersStart);
  return parts;
}

namespace {

SetupShellRequest MakeRequest(SetupProgramSystem& system, const SfxSession& session,
                              const SetupCommandParts& parts, ShowMode show, bool isPresetup) {
  SetupShellRequest request;
  request.file = parts.program;
  request.parameters = parts.parameters;
  // Parameters in the command itself win over the session's; Presetup never takes the session's.
  if (!isPresetup && request.parameters.empty()) request.parameters = session.setup_parameters;
  if (HasExtension(parts.program, u"inf")) request.verb = u"Install";
  // A name that is not found goes on unchanged, which leaves the shell to resolve it.
  if (system.Exists(request.file)) request.file = system.FullPath(request.file);
  request.show = show;
  // The unattended mode shows no window, the shell's error box included.
  request.suppress_error_ui = isPresetup || session.unattended;
  return request;
}

bool MustWait(const SfxSession& session, bool isPresetup) {
  return session.temp_mode || isPresetup || session.setup_code_enabled;
}

}  // namespace

SetupOutcome RunSetupProgram(SetupProgramSystem& system, SfxSession& session, const std::u16string& commandText,
                             ShowMode show, bool isPresetup, std::u16string* programOut) {
  if (commandText.empty() || commandText.size() > kMaxSetupCommandLength) return SetupOutcome::kIgnored;
  const SetupCommandParts parts = SplitSetupCommand(commandText);
  // The length is tested on the name as written before any call: a huge
  // name is never handed to the file system or the shell.
  if (parts.program.size() > kMaxShellPathUnits) {
    if (programOut) *programOut = parts.program;
    return SetupOutcome::kProgramTooLong;
  }
  const SetupShellRequest request = MakeRequest(system, session, parts, show, isPresetup);
  if (programOut) *programOut = request.file;
  if (request.file.size() > kMaxShellPathUnits) return SetupOutcome::kProgramTooLong;

  SetupProgramSystem::Process process = nullptr;
  session.started_programs.push_back({request.file, request.parameters, isPresetup});
  if (!system.Start(request, process)) return SetupOutcome::kHandedOn;
  session.started_programs.back().started = true;

  bool hiddenHere = false;
  if (MustWait(session, isPresetup)) {
    if (system.IsDialogVisible()) {
      system.HideDialog();
      hiddenHere = true;
    }
    if (process) {
      system.WaitForInputIdle(process, kInputIdleLimitMs);
      system.WaitForExit(process);
      std::uint32_t code = 0;
      if (system.ReadExitCode(process, code)) {
        // The run log names every program waited for with its code.
        session.started_programs.back().exit_code = code;
        session.started_programs.back().exit_code_known = true;
        if (session.setup_code_enabled && !isPresetup) {
          session.setup_exit_code = std::max(session.setup_exit_code, code);
          session.setup_exit_code_known = true;
        }
      }
    }
  }
  if (process) system.Close(process);

  // Something other than a program may be read by an application that
  // outlives the wait (or was never waited for): give it time before the
  // temporary folder goes.
  if (!HasExtension(parts.program, u"exe") && session.temp_mode && !isPresetup && !session.setup_code_enabled) {
    session.cleanup_delay_ms = kDocumentCleanupDelayMs;
  }
  if (isPresetup && hiddenHere) system.ShowDialog();
  return SetupOutcome::kHandedOn;
}

}  // namespace qrx
