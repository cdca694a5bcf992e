/*
 * Creates the session on the first call to Session() and returns that same object afterwards;
 * Reset() empties the handover's strings and wipes its password bytes.
 */
#include "session/sfx_session.h"

#include "foundation/wipe.h"

namespace qrx {

void ElevationHandover::Reset() {
  command_line.clear();
  shortcut_folder_startup.clear();
  shortcut_folder_programs.clear();
  shortcut_folder_desktop.clear();
  WipeBytes(password_block.data(), password_block.size());
}

SfxSession& Session() {
  static SfxSession session;
  return session;
}

}  // namespace qrx
