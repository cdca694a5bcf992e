// Runs the eight passes in the module's order on a fresh session, then reads
// the record line by line. Lines are those of the module's own line reader,
// so line numbers match what the module sees.
#include "qrxsfx/script_check.h"

#include <algorithm>
#include <map>
#include <optional>

#include "foundation/text_char_class.h"
#include "foundation/text_convert.h"
#include "installer/app_registration.h"
#include "installer/destination_commands.h"
#include "installer/script_host.h"
#include "installer/script_interpreter.h"
#include "installer/script_reader.h"
#include "installer/shortcut_command.h"
#include "qrxsfx/nearest_name.h"
#include "qrxsfx/setup_targets.h"
#include "qrxsfx/windows_names.h"
#include "session/sfx_session.h"

namespace qrxsfx {
namespace {

using qrx::ScriptCommand;
using qrx::ScriptPass;

std::string Utf8(std::u16string_view text) { return qrx::WideToUtf8(text); }
std::string Quoted(std::u16string_view text) { return "\"" + Utf8(text) + "\""; }
std::string NameOf(ScriptCommand c) { return std::string(qrx::ScriptCommandInfo(c).name); }

// Offsets into the script, as the interpreter reported them. The block runs from blockStart up to,
// but not including, blockEnd; equal values mean that no block was found under the command.
struct BlockRead {
  std::size_t commandStart, blockStart, blockEnd;
  bool closed;
};
// lineStart is the script offset of the command line behind the call; IndexOf turns it back into a
// line index.
struct ProgramRun {
  std::size_t lineStart;
  std::u16string commandLine;
  bool isPresetup;
};
// The checks read items[0] as the place and items[1] as the target, so a record needs at least two
// items.
struct ShortcutMade {
  std::size_t lineStart;
  std::vector<std::u16string> items;
};

// Answers like a fresh Windows machine would and keeps a record. Questions are
// answered Yes, so every pass runs as in an installation that goes on.
class RecordingRun final : public qrx::ScriptHost, public qrx::ScriptPassObserver {
 public:
  // A later SetCaption overwrites an earlier one, so the summary's title is the last caption set.
  std::u16string caption;
  std::vector<BlockRead> blocks;
  std::vector<ProgramRun> programs;
  std::vector<ShortcutMade> shortcuts;

  void SetCaption(const std::u16string& text) override { caption = text; }
  void SetDestinationText(const std::u16string&) override {}
  void AddDestinationChoice(const std::u16string&) override {}
  bool AskYesNo(const std::u16string&, const std::u16string&) override { return true; }
  void EndMainDialog(int) override {}
  // Variables are those of the machine the installer will run on: unknown
  // here, so values stay as written.
  bool ExpandEnvironment(std::u16string&) override { return false; }
  // Looks at the value's name alone, not at root or key. The program files folder gets a fixed
  // path; any other value comes back as the caller's fallback with false, the answer for a value
  // that is absent.
  bool ReadRegistryString(qrx::RegistryRoot, const std::u16string&, const std::u16string& name,
                          const std::u16string& fallback, std::u16string& out) override {
    const bool programFiles = name == qrx::kProgramFilesValue;
    out = programFiles ? u"C:\\Program Files" : fallback;
    return programFiles;
  }
  void WriteRegistryString(qrx::RegistryRoot, const std::u16string&, const std::u16string&,
                           const std::u16string&) override {}
  std::u16string TempFolderPath() override { return u"%TEMP%\\"; }
  std::u16string CurrentDirectory() override { return u"C:\\Destination"; }
  // With the empty ListMatches below, this shows the passes a disk without files, so the findings
  // do not depend on the machine the check runs on.
  bool Exists(const std::u16string&) override { return false; }
  std::vector<qrx::FoundEntry> ListMatches(const std::u16string&) override { return {}; }
  void ClearAttributes(const std::u16string&) override {}
  void DeleteFolderTree(const std::u16string&) override {}
  // Removing and renaming report success without touching a file, so no pass meets a failure here.
  bool RemoveFile(const std::u16string&) override { return true; }
  bool RenameFile(const std::u16string&, const std::u16string&) override { return true; }
  void DeleteAtRestart(const std::u16string&) override {}
  // The call carries no line, so the program is booked on line_, the command line announced last.
  // This holds only while the interpreter calls OnCommandLine before it acts on the line.
  void RunSetupProgram(const std::u16string& commandLine, qrx::ShowMode, bool isPresetup) override {
    programs.push_back({line_, commandLine, isPresetup});
  }
  void CreateShortcut(const std::vector<std::u16string>& items) override { shortcuts.push_back({line_, items}); }

  void OnCommandLine(std::size_t lineStart, ScriptCommand) override { line_ = lineStart; }
  void OnBlock(std::size_t lineStart, std::size_t blockStart, std::size_t blockEnd, bool closed) override {
    blocks.push_back({lineStart, blockStart, blockEnd, closed});
  }

 private:
  std::size_t line_ = 0;
};

// start is the offset at which the line begins in the script. The interpreter's records carry the
// same kind of offset, which is how a record and its line are matched.
struct Line {
  std::size_t start;
  std::u16string text;
  qrx::ScriptLine parts;
  ScriptCommand command;
};

std::u16string Trimmed(const std::u16string& text) {
  // A text of blanks only ends with b equal to e and gives an empty string; testing b < e also
  // keeps both loops inside the text.
  std::size_t b = 0, e = text.size();
  while (b < e && qrx::IsBlank(text[b])) ++b;
  while (e > b && qrx::IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The value as the author meant it: a blank after "=" would belong to it.
std::u16string LeadingBlanksRemoved(const std::u16string& text) {
  std::size_t b = 0;
  while (b < text.size() && qrx::IsBlank(text[b])) ++b;
  return text.substr(b);
}

// The command a misspelt name most likely meant.
std::optional<std::string> NearestCommand(std::u16string_view word) {
  std::vector<std::string_view> names;
  for (const qrx::ScriptCommandRow& row : qrx::kScriptCommands) names.push_back(row.name);
  return NearestName(word, names);
}

class Checker {
 public:
  Checker(const std::u16string& script, const std::vector<std::string>& members, bool membersKnown)
      : script_(script), members_(members), membersKnown_(membersKnown) {}

  CheckResult Run() {
    session_.script_text = script_;
    for (ScriptPass pass : qrx::kScriptPassOrder) {
      qrx::RunScriptPass(run_, session_, pass, &run_);
      // As the module decides after the settings pass; asked, the preselected answer of an administrator.
      if (pass == ScriptPass::PassSettings) session_.scope = qrx::DecideScope(session_, true);
    }
    ReadLines();
    for (std::size_t i = 0; i < lines_.size(); ++i) CheckLine(i);
    for (const BlockRead& block : run_.blocks) CheckBlock(block);
    CheckProgramsStayInside();
    CheckTargets();
    CheckCombinations();
    std::stable_sort(result_.findings.begin(), result_.findings.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    Summarise();
    return std::move(result_);
  }

 private:
  // Takes an index from 0 and stores a line number from 1. The false marks a warning; this class
  // reports no errors.
  void Warn(std::size_t lineIndex, std::string message) { result_.findings.push_back({false, lineIndex + 1, std::move(message)}); }

  void ReadLines() {
    std::size_t position = 0;
    std::u16string text;
    for (;;) {
      // Saved before the call, which moves position on to the next line. The starts therefore
      // ascend, as the binary search in IndexOf requires.
      const std::size_t start = position;
      if (!qrx::NextScriptLine(script_, position, text)) break;
      Line line{start, text, qrx::SplitScriptLine(text), ScriptCommand::None};
      // The name is looked up with its blanks still on. CheckIgnoredLine trims it and looks again
      // to tell a misplaced space from an unknown word.
      line.command = qrx::FindScriptCommand(line.parts.command);
      lines_.push_back(std::move(line));
    }
  }

  // For the offset of a line start this is that line's index. An offset behind the last start
  // gives lines_.size(), which must not be used as an index.
  std::size_t IndexOf(std::size_t start) const {
    auto found = std::lower_bound(lines_.begin(), lines_.end(), start,
                                  [](const Line& l, std::size_t s) { return l.start < s; });
    return static_cast<std::size_t>(found - lines_.begin());
  }

  const BlockRead* BlockHolding(std::size_t start) const {
    for (const BlockRead& b : run_.blocks) {
      // With blockStart 10 and blockEnd 30, a line starting at 10 is inside and one starting at 30
      // is not. An empty block holds no line.
      if (start >= b.blockStart && start < b.blockEnd) return &b;
    }
    return nullptr;
  }

  // The order of the tests decides: a block some pass has read comes first, then a stray block,
  // then the line by itself. A line inside either kind of block gets at most one finding and skips
  // the value checks of CheckCommand.
  void CheckLine(std::size_t i) {
    const Line& line = lines_[i];
    if (const BlockRead* block = BlockHolding(line.start)) {
      if (line.command != ScriptCommand::None) {
        Warn(i, std::string("this line belongs to the block of ") + NameOf(lines_[IndexOf(block->commandStart)].command) +
                    " on line " + std::to_string(IndexOf(block->commandStart) + 1) +
                    ", but the passes that do not read that block take it as the command " +
                    NameOf(line.command) + ": write it in other words");
      }
      return;
    }
    // Inside a stray block ordinary text gets no finding, since the "{" line has already explained
    // it. A line starting with "}" ends this state; without one it lasts to the end of the script.
    if (strayBlock_) {
      if (!line.text.empty() && line.text[0] == u'}') {
        strayBlock_ = false;
      } else if (line.command != ScriptCommand::None) {
        Warn(i, std::string("the block this line stands in is not read as a block, so this line acts as the command ") +
                    NameOf(line.command));
      }
      return;
    }
    if (line.command == ScriptCommand::None) {
      CheckIgnoredLine(i);
      return;
    }
    CheckCommand(i);
  }

  void CheckIgnoredLine(std::size_t i) {
    const Line& line = lines_[i];
    const std::u16string trimmed = Trimmed(line.text);
    // Blank lines and ";" lines pass without a finding. Past this point line.text is not empty,
    // which the text[0] tests below rely on.
    if (trimmed.empty() || trimmed[0] == u';') return;
    // Tests the untrimmed line, so a "{" after a blank does not start a stray block and is treated
    // as an unknown name.
    if (line.text[0] == u'{') {
      strayBlock_ = true;
      Warn(i, StrayBraceMessage(i));
      return;
    }
    if (line.text[0] == u'}') {
      Warn(i, "\"}\" closes no block; the module ignores this line");
      return;
    }
    const std::u16string name = Trimmed(line.parts.command);
    const ScriptCommand meant = qrx::FindScriptCommand(name);
    if (meant != ScriptCommand::None) {
      // The first blank found names the cause: " Path=x" has one before the name, "Path =x" one
      // before the equals sign, and "Path " without a value one behind the name.
      const char* where = qrx::IsBlank(line.parts.command.front()) ? "a space or tab before the command name"
                          : line.parts.has_equals                 ? "spaces around \"=\""
                                                                  : "spaces around the command name";
      // Builds the corrected line from the table's spelling and the value without its leading
      // blanks.
      Warn(i, std::string(where) +
                  ": the module ignores this line; write " + NameOf(meant) +
                  (line.parts.has_equals ? "=" + Utf8(LeadingBlanksRemoved(line.parts.value)) : std::string()));
      return;
    }
    std::string message = "the module ignores this line: " + Quoted(name) + " is not a command";
    if (auto near = NearestCommand(name)) message += " (did you mean " + *near + "?)";
    Warn(i, message);
  }

  // Tries the specific causes before the general one. i counts from 0, so the line above, lines_[i
  // - 1], has the line number i.
  std::string StrayBraceMessage(std::size_t i) const {
    if (i > 0 && lines_[i - 1].command == ScriptCommand::Text && lines_[i - 1].parts.has_equals) {
      return "this block is not read: Text on line " + std::to_string(i) +
             " has a value, so the module reads the block's lines as commands; write Text alone above a block";
    }
    if (i > 1 && Trimmed(lines_[i - 1].text).empty()) {
      const ScriptCommand c = lines_[i - 2].command;
      if (c == ScriptCommand::Text || c == ScriptCommand::License || c == ScriptCommand::TextDone) {
        return std::string("this block is not read: a block must begin on the line right after ") + NameOf(c) +
               " (line " + std::to_string(i - 1) + "), without an empty line between";
      }
    }
    return "\"{\" outside any block: the module reads the lines up to \"}\" as commands";
  }

  void CheckCommand(std::size_t i) {
    const Line& line = lines_[i];
    const std::u16string& value = line.parts.value;
    if (qrx::ScriptCommandInfo(line.command).value_as_written && !value.empty() && qrx::IsBlank(value[0])) {
      Warn(i, std::string("the space after \"=\" belongs to the value, so ") + NameOf(line.command) + " reads " +
                  Quoted(value) + ": write " + NameOf(line.command) + "=" + Utf8(LeadingBlanksRemoved(value)));
      if (line.command != ScriptCommand::Path) return;  // the value's own checks would say it again
    }
    switch (line.command) {
      case ScriptCommand::Path:
      case ScriptCommand::Title:
      case ScriptCommand::License:
      case ScriptCommand::TextDone: {
        auto [earlier, isNew] = first_.emplace(line.command, i);
        if (!isNew) {
          const std::string other = std::to_string(earlier->second + 1);
          Warn(i, line.command == ScriptCommand::Path
                      ? "only the first Path counts (line " + other + "); the module ignores this one"
                      : std::string("replaces the ") + NameOf(line.command) + " of line " + other);
        }
        break;
      }
      case ScriptCommand::Overwrite:
        if (!value.empty() && value[0] != u'0' && value[0] != u'1' && value[0] != u'2') {
          Warn(i, "Overwrite=" + Utf8(value) + " changes nothing: its value is 0 (ask), 1 (replace) or 2 (keep)");
        }
        break;
      case ScriptCommand::SetupCode: {
        const std::size_t digit = (!value.empty() && value[0] == u'-') ? 1 : 0;
        if (!value.empty() && (digit >= value.size() || !qrx::IsAsciiDigit(value[digit]))) {
          Warn(i, "SetupCode=" + Utf8(value) + " is read as the offset 0: give a whole number");
        }
        break;
      }
      case ScriptCommand::Update:
        if (value.empty() || (qrx::AsciiUpper(value[0]) != u'F' && qrx::AsciiUpper(value[0]) != u'U')) {
          Warn(i, "Update" + (line.parts.has_equals ? "=" + Utf8(value) : std::string()) +
                      " switches both update modes off: write Update=F (only files already there) or Update=U "
                      "(only new or newer files)");
        }
        break;
      case ScriptCommand::Delete:
        // The module joins the value to the destination folder and deletes what matches there.
        if (ClimbsOut(value)) {
          Warn(i, "Delete=" + Utf8(value) + " leads out of the destination folder: its \"..\" parts climb above "
                  "it, and the module deletes what matches there");
        } else if (IsRooted(value)) {
          Warn(i, "Delete=" + Utf8(value) + " leads out of the destination folder: Delete takes a name inside "
                  "the destination, which the module puts in front of this one, so it deletes nothing here");
        }
        break;
      case ScriptCommand::AppId:
        if (!qrx::IsValidAppId(value)) {
          result_.findings.push_back({true, i + 1, "AppId=" + Utf8(value) + " is no key name: use 1 to 128 letters, "
                                                   "digits, \".\", \"-\" and \"_\" (the module registers nothing)"});
        }
        break;
      case ScriptCommand::Scope:
        if (qrx::ParseScopeValue(value) == qrx::InstallScope::Unset) {
          Warn(i, "Scope=" + Utf8(value) + " changes nothing: its value is user, machine or ask");
        }
        break;
      case ScriptCommand::Shortcut: {
        const ShortcutMade* made = nullptr;
        for (const ShortcutMade& m : run_.shortcuts) {
          if (m.lineStart == line.start) made = &m;
        }
        if (!made) {
          Warn(i, "Shortcut needs at least a place and a target (\"D,app.exe\"); the module ignores it");
        } else if (const std::u16string& place = made->items[0];
                   !place.empty() && qrx::AsciiUpper(place[0]) != u'D' && qrx::AsciiUpper(place[0]) != u'P' &&
                   qrx::AsciiUpper(place[0]) != u'T') {
          // Only the place's first letter counts, and any letter but P and T means the desktop.
          Warn(i, "place " + Quoted(place) + " makes a desktop shortcut: the place is D (desktop), P (the Start "
                  "menu's programs) or T (the startup folder)");
        }
        if (made && made->items.size() > 2 && !qrx::IsInsideShortcutFolder(made->items[2])) {
          Warn(i, "the subfolder " + Quoted(made->items[2]) + " is not a folder inside the place's folder (a drive, "
                  "\":\", \"\\\\\", a leading \"\\\" or a \"..\" part): the module makes no such shortcut");
        }
        break;
      }
      default:
        break;
    }
  }

  void CheckBlock(const BlockRead& block) {
    const std::size_t i = IndexOf(block.commandStart);
    const ScriptCommand command = lines_[i].command;
    // A block was read, so the one thing left to report is a missing end. The finding goes on the
    // command's line, not on the last line swallowed.
    if (block.blockStart != block.blockEnd) {
      if (!block.closed) {
        Warn(i, std::string("the block of ") + NameOf(command) +
                    " has no \"}\" line, so every line after it belongs to the block");
      }
      return;
    }
    // No "{" on the next line: an empty block. A stray brace below says why.
    if (command == ScriptCommand::License) {
      Warn(i, "License has no block below it, so no license is shown");
    } else if (command == ScriptCommand::TextDone) {
      Warn(i, "TextDone has no block below it, so the closing message is empty");
    } else if (command == ScriptCommand::Text) {
      Warn(i, "Text has neither a value (Text=...) nor a block below it");
    }
  }

  // A relative program climbing out of the destination cannot come from the
  // archive; a full path (a program of the system) is the author's choice.
  void CheckProgramsStayInside() {
    for (const ProgramRun& run : run_.programs) {
      const std::u16string program = SetupProgramOf(run.commandLine);
      if (!IsRooted(program) && program.find(u'%') == std::u16string::npos && ClimbsOut(program)) {
        Warn(IndexOf(run.lineStart), std::string(run.isPresetup ? "Presetup" : "Setup") + " starts " +
                                         Quoted(program) + ", which leads out of the destination folder (its "
                                         "\"..\" parts climb above it), where the archive puts nothing");
      }
    }
  }

  void CheckTargets() {
    // Without the member list every archive target would look missing.
    if (!membersKnown_) return;
    const MemberIndex index(members_);
    for (const ProgramRun& run : run_.programs) {
      const std::u16string program = SetupProgramOf(run.commandLine);
      // Only a path inside the archive can be compared with the members; other programs are passed
      // over without a finding.
      if (!IsArchiveRelative(program)) continue;
      if (!index.HasFile(program)) {
        Warn(IndexOf(run.lineStart), std::string(run.isPresetup ? "Presetup" : "Setup") + " starts " + Quoted(program) +
                                         ", which is not in the archive");
      } else if (run.isPresetup) {
        // Reached only when the program is in the archive, so a run gets one finding at most. A
        // Setup program that is found gets none.
        Warn(IndexOf(run.lineStart), "Presetup runs before the archive is extracted, so " + Quoted(program) +
                                         " from the archive is not there yet on a first installation");
      }
    }
    for (const ShortcutMade& made : run_.shortcuts) {
      const std::u16string target = ShortcutTargetOf(made.items[1], index);
      // Unlike a program to start, a shortcut may also point to a folder.
      if (IsArchiveRelative(target) && !index.HasFile(target) && !index.HasFolder(target)) {
        Warn(IndexOf(made.lineStart), "the shortcut points to " + Quoted(target) + ", which is not in the archive");
      }
    }
  }

  // Reads the session as the passes left it, so the final mode and silent level count, wherever in
  // the script they were set. first_ supplies the line to report on.
  void CheckCombinations() {
    auto path = first_.find(ScriptCommand::Path);
    if (session_.temp_mode && path != first_.end()) {
      Warn(path->second, "Path is not used: TempMode extracts into a new temporary folder");
    }
    auto license = first_.find(ScriptCommand::License);
    if (session_.silent_level == 1 && license != first_.end()) {
      Warn(license->second, "the license is never shown at silent level 1 (Silent=1)");
    }
  }

  void Summarise() {
    ScriptSummary& s = result_.summary;
    s.title = Utf8(run_.caption);
    s.destination = session_.temp_mode ? "a new temporary folder" : Utf8(session_.destination);
    s.license = Utf8(session_.license_title.empty() && !session_.license_text.empty() ? u"(untitled)"
                                                                                       : session_.license_title);
    if (session_.license_text.empty()) s.license.clear();
    s.silentLevel = session_.silent_level;
    s.tempMode = session_.temp_mode;
    for (const ProgramRun& run : run_.programs) {
      s.programs.push_back(std::string(run.isPresetup ? "Presetup: " : "Setup: ") + Utf8(run.commandLine));
    }
    s.appId = Utf8(session_.app_id);
    s.appVersion = Utf8(session_.app_version);
    s.publisher = Utf8(session_.app_publisher);
    switch (session_.script_scope) {
      case qrx::InstallScope::User: s.scope = "user"; break;
      case qrx::InstallScope::Machine: s.scope = "machine"; break;
      case qrx::InstallScope::Ask: s.scope = "ask"; break;
      default: break;
    }
    for (const ShortcutMade& made : run_.shortcuts) {
      std::string joined;
      for (const std::u16string& item : made.items) joined += (joined.empty() ? "" : ", ") + Utf8(item);
      s.shortcuts.push_back(joined);
    }
  }

  const std::u16string& script_;
  const std::vector<std::string>& members_;
  const bool membersKnown_;
  qrx::SfxSession session_;
  RecordingRun run_;
  std::vector<Line> lines_;
  // Filled by CheckCommand for Path, Title, License and TextDone alone, with indices counted from
  // 0.
  std::map<ScriptCommand, std::size_t> first_;  // the first line of a command met
  bool strayBlock_ = false;  // inside "{" ... "}" lines that no command reads as a block
  CheckResult result_;
};

}  // namespace

CheckResult CheckScript(const std::u16string& script, const std::vector<std::string>& members, bool membersKnown) {
  // The Checker is gone before the call returns, so its references to the arguments do not outlive
  // them.
  return Checker(script, members, membersKnown).Run();
}

int ExitCodeOf(const std::vector<Finding>& findings) {
  int code = 0;
  // Taking the maximum makes one error outweigh any number of warnings, in whatever order they
  // come.
  for (const Finding& f : findings) code = std::max(code, f.isError ? 2 : 1);
  return code;
}

std::string FormatFinding(const Finding& f) {
  std::string out = f.line ? "line " + std::to_string(f.line) + ": " : std::string();
  return out + (f.isError ? "error: " : "warning: ") + f.message;
}

std::string FormatFindingIn(const std::string& file, const Finding& f) {
  std::string out = file + ":" + (f.line ? std::to_string(f.line) + ":" : std::string()) + " ";
  return out + (f.isError ? "error: " : "warning: ") + f.message;
}

}  // namespace qrxsfx
