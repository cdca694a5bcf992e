// The run log of -sl<file>: every line of the main dialog's message area, in
// the unattended mode (-sq) also the texts no box is shown for, and at the end
// the exit code, each line with a time stamp, as UTF-8 text. The formatting is
// portable; run_log_win32.cpp writes the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qrx {

// Local time of a log line.
struct LogTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The log lines for `text`: one per line of it (CR, LF and CR LF end a line;
// empty lines are left out), each "2024-05-17 14:03:59.250  text" and CR LF,
// in UTF-8.
std::string FormatRunLogLines(const LogTime& time, std::u16string_view text);

// The last line of a run: "exit code 3".
std::u16string ExitCodeLogText(std::uint32_t code);

// Windows: makes the session's log_file a full path and empties the file (an
// elevated instance, `append`, adds to the file of the process that started
// it). Nothing happens without a log file.
void StartRunLog(bool append);
// Appends `text` with the current time; nothing without a log. Failures are
// not reported: the log never changes how the installation goes.
void WriteRunLog(std::u16string_view text);

}  // namespace qrx
