// qrxsfx: the distributor's tool. Builds an installer from the module and a
// folder, checks a script, verifies and lists an installer, with the module's
// own script interpreter and engine behind every answer.
#include <cstdio>
#include <string>
#include <vector>

#include "qrxsfx/command_arguments.h"
#include "qrxsfx/command_usage.h"
#include "qrxsfx/nearest_name.h"
#include "qrxsfx/tool_platform.h"

namespace {

std::vector<std::string_view> CommandNames() {
  std::vector<std::string_view> names = {"help", "--help", "--version"};
  for (const qrxsfx::CommandEntry& c : qrxsfx::Commands()) names.push_back(c.name);
  return names;
}

int UnknownCommand(const std::string& name) {
  std::string message = "unknown command " + name;
  if (auto near = qrxsfx::NearestName(std::string_view(name), CommandNames())) message += " (did you mean " + *near + "?)";
  qrxsfx::Failure(message);
  std::fputs(qrxsfx::OverviewText().c_str(), stderr);
  return qrxsfx::kExitErrors;
}

// "--help" or "-h" among the options (not after "--").
bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

int Help(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs(qrxsfx::OverviewText().c_str(), stdout);
    return qrxsfx::kExitClean;
  }
  const qrxsfx::CommandEntry* command = qrxsfx::FindCommand(args[0]);
  if (!command) return UnknownCommand(args[0]);
  std::fputs(qrxsfx::CommandHelpText(*command).c_str(), stdout);
  return qrxsfx::kExitClean;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all = qrxsfx::ToolArguments(argc, argv);
  if (all.empty()) {
    std::fputs(qrxsfx::OverviewText().c_str(), stderr);
    return qrxsfx::kExitErrors;
  }
  const std::string& name = all[0];
  const std::vector<std::string> args(all.begin() + 1, all.end());
  if (name == "--help" || name == "-h" || name == "help") return Help(args);
  if (name == "--version") {
    std::fputs(qrxsfx::VersionText().c_str(), stdout);
    return qrxsfx::kExitClean;
  }
  const qrxsfx::CommandEntry* command = qrxsfx::FindCommand(name);
  if (!command) return UnknownCommand(name);
  if (AsksForHelp(args)) {
    std::fputs(qrxsfx::CommandHelpText(*command).c_str(), stdout);
    return qrxsfx::kExitClean;
  }
  return command->run(args);
}
