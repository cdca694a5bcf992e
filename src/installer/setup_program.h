// Setup and Presetup programs: the command text becomes a program and its
// parameters, the shell opens the program, and when the run needs the
// program's end (a temporary folder to remove, Presetup, SetupCode) the
// installer hides its dialog, waits and collects the exit code. The decisions
// are here; the shell, the process and the window sit behind
// SetupProgramSystem (setup_program_win32.cpp on Windows, fakes in tests).
#pragma once

#include <cstdint>
#include <string>

#include "installer/script_host.h"

namespace qrx {

struct SfxSession;

// Longer command texts are ignored.
inline constexpr std::size_t kMaxSetupCommandLength = 65535;
// The pause before the temporary folder goes when Setup opened something
// other than an ".exe" that may still be reading from it.
inline constexpr std::int32_t kDocumentCleanupDelayMs = 7000;
inline constexpr std::uint32_t kInputIdleLimitMs = 2000;

struct SetupCommandParts {
  std::u16string program;
  std::u16string parameters;
  bool has_parameters = false;  // a position split the text (the parameters may still be empty)
};

// Splits at the first space, or before a "/" that follows a character. A
// leading double quote opens the program name; its closing quote counts as
// the space that ends it. A quote that is never closed leaves the whole text
// after it as the program. «setup.exe /s», «setup.exe/s» and «"setup.exe" /s»
// all give «setup.exe» and «/s».
SetupCommandParts SplitSetupCommand(std::u16string text);

// What is handed to the shell (ShellExecuteExW). Empty texts mean "none".
struct SetupShellRequest {
  std::u16string verb;  // "Install" for an ".inf" file, else the default verb
  std::u16string file;
  std::u16string parameters;
  ShowMode show = ShowMode::Normal;
  bool suppress_error_ui = false;  // Presetup: the shell shows no error box of its own
};

class SetupProgramSystem {
 public:
  using Process = void*;  // the started process's handle, or null

  virtual ~SetupProgramSystem() = default;
  // Relative names are taken from the current directory (the destination).
  virtual bool Exists(const std::u16string& path) = 0;
  virtual std::u16string FullPath(const std::u16string& path) = 0;
  // False when the shell could not open the file. On success `process` may
  // stay null (a document handed to an application that was already running).
  virtual bool Start(const SetupShellRequest& request, Process& process) = 0;
  virtual bool IsDialogVisible() = 0;  // false when there is no dialog
  virtual void HideDialog() = 0;
  virtual void ShowDialog() = 0;
  virtual void WaitForInputIdle(Process process, std::uint32_t limitMs) = 0;
  // WaitForProcessPumping: the dialog's messages flow while it waits.
  virtual void WaitForExit(Process process) = 0;
  virtual bool ReadExitCode(Process process, std::uint32_t& code) = 0;
  virtual void Close(Process process) = 0;
};

// What became of a Setup or Presetup command.
enum class SetupOutcome {
  kHandedOn,        // the shell was asked to open the program (it may still have failed)
  kIgnored,         // an empty or overlong command text
  kProgramTooLong,  // the program's name is longer than the shell takes: nothing is started
};

// Runs one Setup or Presetup command. Reads temp_mode, setup_code_enabled and
// setup_parameters; writes setup_exit_code (the largest code of the waited-for
// Setup programs), setup_exit_code_known and cleanup_delay_ms. Reports nothing:
// the caller logs a program refused for its length, named in `programOut`.
SetupOutcome RunSetupProgram(SetupProgramSystem& system, SfxSession& session, const std::u16string& commandText,
                             ShowMode show, bool isPresetup, std::u16string* programOut = nullptr);

}  // namespace qrx
