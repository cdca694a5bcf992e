// The script interpreter: one pass over the script applies every command that
// acts in that pass. Commands change the session, the main dialog (through the
// host) or act at once (delete files, start a program, create a shortcut).
// Nothing is ever reported: unknown lines are skipped, missing values take
// defaults and a missing block is an empty text.
#pragma once

#include "installer/script_pass.h"

namespace qrx {

struct SfxSession;
class ScriptHost;

// Reads `session.script_text` from its start and applies the commands of `pass`.
void RunScriptPass(ScriptHost& host, SfxSession& session, ScriptPass pass);

}  // namespace qrx
