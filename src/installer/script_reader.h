// Reading the script text: lines, multi-line blocks, the split of a line into
// command part and value, and the lookup of a command by name. Pure text operations; the
// interpreter applies what they find.
#pragma once

#include <cstddef>
#include <string>

#include "installer/script_commands.h"

namespace qrx {

// Fills `line` with the characters from `position` up to the next CR or LF (or
// the end) and moves `position` past the CRs and LFs that follow, stopping
// before a second LF.
// Returns false, leaving both unchanged, when `position` is at or past the end.
bool NextScriptLine(const std::u16string& text, std::size_t& position, std::u16string& line);

// When the character at `position` is "{", reads the block that starts there up
// to its "}" line (or the end of the text) and leaves `position` after it.
// Lines lose trailing spaces and each is followed by CR LF. Otherwise returns the
// empty text and leaves `position` unchanged. `closedOut`, when given, says
// whether a "}" line ended the block (false also when there was no block).
std::u16string ReadScriptBlock(const std::u16string& text, std::size_t& position,
                               bool* closedOut = nullptr);

struct ScriptLine {
  std::u16string command;  // everything before the first "=", untrimmed
  std::u16string value;    // everything after it, untrimmed
  bool has_equals = false;
};

// Splits a line at its first "=".
ScriptLine SplitScriptLine(const std::u16string& line);

// The first command whose name equals the whole command part, ignoring case.
ScriptCommand FindScriptCommand(const std::u16string& commandPart);

}  // namespace qrx
