// The script interpreter: one pass over the script applies every command that
// acts in that pass. Commands change the session, the main dialog (through the
// host) or act at once (delete files, start a program, create a shortcut).
// Nothing is ever reported: unknown lines are skipped, missing values take
// defaults and a missing block is an empty text.
#pragma once

#include <cstddef>

#include "installer/script_pass.h"
#include "installer/script_reader.h"

namespace qrx {

struct SfxSession;
class ScriptHost;

// Told how a pass reads the script, for tools that explain a script to its
// author (the distributor's checker). What a pass does never depends on it.
// Positions are indexes into the script text.
class ScriptPassObserver {
 public:
  virtual ~ScriptPassObserver() = default;
  // The line starting at `lineStart` was read as a command line; `command` is
  // ScriptCommand::None when its command part names no command (the line is
  // ignored in this pass).
  virtual void OnCommandLine(std::size_t lineStart, ScriptCommand command) = 0;
  // The command line at `lineStart` took the block that follows it: the text
  // from `blockStart` to `blockEnd` (equal when no "{" followed, so the block
  // is empty). `closed` is false when the script ended before a "}" line.
  virtual void OnBlock(std::size_t lineStart, std::size_t blockStart, std::size_t blockEnd,
                       bool closed) = 0;
};

// Reads `session.script_text` from its start and applies the commands of
// `pass`. `observer`, when given, is told about every line the pass reads.
void RunScriptPass(ScriptHost& host, SfxSession& session, ScriptPass pass,
                   ScriptPassObserver* observer = nullptr);

}  // namespace qrx
