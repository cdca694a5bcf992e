// The script checker. It runs the module's own interpreter over the script,
// pass by pass as the module's main dialog does, against a host that only
// records, and an observer that says how each pass read each line. From that
// it reports what the module would ignore or take otherwise than the author
// probably meant. The module itself never reports anything about its script.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qrxsfx {

struct Finding {
  bool isError = false;
  std::size_t line = 0;  // counted from 1 as the module splits lines; 0: the script as a whole
  std::string message;
};

// What the script makes the module do, for the report.
struct ScriptSummary {
  std::string title, destination, license;
  int silentLevel = 0;
  bool tempMode = false;
  std::vector<std::string> programs;   // "Presetup: x", "Setup: y"
  std::vector<std::string> shortcuts;  // the Shortcut lines' items, joined
  // Registration: the AppId (empty: none), version, publisher, and the scope
  // the script asks for ("user", "machine", "ask"; empty when it names none).
  std::string appId, appVersion, publisher, scope;
};

struct CheckResult {
  std::vector<Finding> findings;  // in line order, each once
  ScriptSummary summary;
};

// `script` is the text as the module reads it. `members` are the archive's
// names (UTF-8, "/" between components, folders ending in "/"); with
// `membersKnown` false the Setup, Presetup and Shortcut targets are not checked.
CheckResult CheckScript(const std::u16string& script, const std::vector<std::string>& members, bool membersKnown);

// 0 with no finding, 1 with warnings only, 2 with an error.
int ExitCodeOf(const std::vector<Finding>& findings);

// One finding as a line of text: "line 3: warning: ...".
std::string FormatFinding(const Finding& finding);
// The same in the form compilers use for a file: "setup.txt:3: warning: ...".
std::string FormatFindingIn(const std::string& file, const Finding& finding);

}  // namespace qrxsfx
