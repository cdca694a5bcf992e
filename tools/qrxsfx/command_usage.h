// The tool's subcommands: name, one-line summary and usage text, in one table
// that main() dispatches through and that `help`, `COMMAND --help` and the
// man page print from.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qrxsfx {

struct CommandEntry {
  const char* name;
  const char* summary;  // one line, no full stop
  const char* usage;    // the synopsis and every option, one per line
  int (*run)(const std::vector<std::string>& args);
};

const std::vector<CommandEntry>& Commands();
const CommandEntry* FindCommand(std::string_view name);

// The overview: every command's synopsis, the global options and the exit codes.
std::string OverviewText();
// One command's usage followed by the exit codes.
std::string CommandHelpText(const CommandEntry& command);
// "qrxsfx VERSION" and the module's version (or why it has none).
std::string VersionText();

}  // namespace qrxsfx
