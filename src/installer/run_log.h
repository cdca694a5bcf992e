// The run log: every line of the main dialog's message area, in the
// unattended mode (-sq) also the texts no box is shown for, each line with a
// time stamp, as UTF-8 text. It begins with the module's version, the command
// line (passwords masked) and whether the run is elevated, and it ends with
// the exit code and its meaning. With -sl<file> it goes to that file; at -sq
// without -sl it is kept in memory and written to %TEMP%\<installer>.log only
// when the run fails. The formatting is portable; run_log_win32.cpp writes the
// file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qrx {

// Local time of a log line.
struct LogTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The log lines for `text`: one per line of it (CR, LF and CR LF end a line;
// empty lines are left out), each "2024-05-17 14:03:59.250  text" and CR LF,
// in UTF-8.
std::string FormatRunLogLines(const LogTime& time, std::u16string_view text);

// What an exit code of this installer means, in words ("cancelled by the
// user"); the Windows Installer family codes of -sm too. Empty for a code of
// no fixed meaning (one a setup program gave through SetupCode). ASCII, kept
// as bytes: half the size of wide texts in the module.
std::string_view ExitCodeMeaning(std::uint32_t code);
// The last line of a run: "exit code 3: damaged data: ...", or "exit code
// 1003" for a code without a fixed meaning; a code the setup program gave
// through SetupCode says so instead of naming the installer's meaning.
std::u16string ExitCodeLogText(std::uint32_t code, bool fromSetupProgram = false);

// The command line with the value of every -p or /p switch (after the program
// name) replaced by "***"; every other character as typed.
std::u16string MaskedCommandLine(std::u16string_view line);

// The first lines of a log: product and version, the masked command line,
// and whether this instance runs elevated.
std::vector<std::u16string> RunLogHeader(std::u16string_view commandLine, bool elevated);

// %TEMP%\ + the installer's file name with ".log" for ".exe" (or ".log"
// added when it has no ".exe"): where a failed -sq run without -sl leaves its log.
std::u16string AutomaticLogName(std::u16string_view tempFolder, std::u16string_view modulePath);

// An elevated instance never opens a log by name (a user could have turned
// the log's folder into a link meanwhile): it hands the bytes of its lines to
// the installing process, which writes them into its own log. Start-up sets
// the relay before StartRunLog; an elevated instance without one keeps no log.
using RunLogRelay = void (*)(const std::string& bytes);
void SetRunLogRelay(RunLogRelay relay);

// Windows: makes the session's log_file a full path, empties the file and
// writes the header. An elevated instance (`elevated`) sends its lines, the
// header first, to the relay instead. Without a log file, an unattended run
// keeps its lines in memory for FinishRunLog; any other run logs nothing.
void StartRunLog(bool elevated);
// In the installing process: the bytes of complete lines that its elevated
// instance sent, appended as they came (to the log, or to the lines kept in
// memory; nothing without either).
void AppendRunLogBytes(const std::string& bytes);
// Appends `text` with the current time; nothing without a log. Failures are
// not reported: the log never changes how the installation goes.
void WriteRunLog(std::u16string_view text);
// The last line (ExitCodeLogText). A log kept in memory is written to its
// automatic name when `code` is not 0, and dropped otherwise.
void FinishRunLog(std::uint32_t code, bool fromSetupProgram = false);
// Where the log went or will go; empty when there is none.
std::u16string RunLogPath();

}  // namespace qrx
