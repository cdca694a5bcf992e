// Lines, blocks and the command lookup of the script.
#include "installer/script_reader.h"

#include <array>
#include <string_view>

#include "foundation/text_char_class.h"

namespace qrx {
namespace {

constexpr char16_t kCr = u'\r';
constexpr char16_t kLf = u'\n';

// The names are ASCII letters only, so the case-insensitive compare of the
// whole command part reduces to folding ASCII letters: any other unit in the
// command part differs from every letter of a name.
bool EqualsName(const std::u16string& part, std::string_view name) {
  if (part.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (AsciiUpper(part[i]) != AsciiUpper(static_cast<char16_t>(name[i]))) return false;
  }
  return true;
}

// The command names in table order, each ended by a zero: the module carries
// no table of views (an address and a relocation a name) for the lookup.
constexpr std::size_t kCommandNameUnits = [] {
  std::size_t units = 0;
  for (const ScriptCommandRow& row : kScriptCommands) units += row.name.size() + 1;
  return units;
}();

constexpr std::array<char, kCommandNameUnits> kCommandNames = [] {
  std::array<char, kCommandNameUnits> names{};
  std::size_t at = 0;
  for (const ScriptCommandRow& row : kScriptCommands) {
    for (const char c : row.name) names[at++] = c;
    names[at++] = '\0';
  }
  return names;
}();

}  // namespace

bool NextScriptLine(const std::u16string& text, std::size_t& position, std::u16string& line) {
  if (position >= text.size()) return false;
  std::size_t end = position;
  while (end < text.size() && text[end] != kCr && text[end] != kLf) ++end;
  line.assign(text, position, end - position);
  // One line end is any run of CRs holding at most one LF, wherever it
  // stands in the run: a second LF starts an empty line.
  bool lineFeedSeen = false;
  while (end < text.size() && (text[end] == kCr || text[end] == kLf)) {
    if (text[end] == kLf) {
      if (lineFeedSeen) break;
      lineFeedSeen = true;
    }
    ++end;
  }
  position = end;
  return true;
}

std::u16string ReadScriptBlock(const std::u16string& text, std::size_t& position, bool* closedOut) {
  std::u16string block;
  if (closedOut) *closedOut = false;
  if (position >= text.size() || text[position] != u'{') return block;
  std::u16string line;
  while (NextScriptLine(text, position, line)) {
    if (block.empty() && !line.empty() && line[0] == u'{') continue;
    if (!line.empty() && line[0] == u'}') {
      if (closedOut) *closedOut = true;
      break;
    }
    std::size_t keep = line.size();
    while (keep > 0 && line[keep - 1] == u' ') --keep;
    block.append(line, 0, keep);
    block += u"\r\n";
  }
  return block;
}

ScriptLine SplitScriptLine(const std::u16string& line) {
  ScriptLine result;
  std::size_t equals = line.find(u'=');
  if (equals == std::u16string::npos) {
    result.command = line;
    return result;
  }
  result.command.assign(line, 0, equals);
  result.value.assign(line, equals + 1, std::u16string::npos);
  result.has_equals = true;
  return result;
}

ScriptCommand FindScriptCommand(const std::u16string& commandPart) {
  const char* name = kCommandNames.data();
  for (int command = 0; command < static_cast<int>(ScriptCommand::None); ++command) {
    const std::string_view written(name);
    if (EqualsName(commandPart, written)) return static_cast<ScriptCommand>(command);
    name += written.size() + 1;
  }
  return ScriptCommand::None;
}

}  // namespace qrx
