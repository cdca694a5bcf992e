// What the caller of the engine run asks for. The main dialog fills it before
// RunEngine; the engine only reads it, except that the user's "all" answers to
// the overwrite prompt change overwriteMode for the rest of the run.
//
// The destination folder is not among these: output names are relative to
// the process's current folder, which the destination step sets before the
// run (ProbeDestination in startup/destination_probe_win32.cpp changes into
// the folder it has checked). The engine never changes the current folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qrx {

class InstallJournal;
class ProtectedPassword;

constexpr char16_t kCommandExtract = u'X';
constexpr char16_t kCommandTest = u'T';

struct ExtractOptions {
  // 'X' extract; 'T' test: every member is read, decrypted, decoded and
  // checked as for 'X', but nothing is created, written or asked about
  // existing files ('I' would suppress MK_NO_FILES).
  char16_t command = kCommandExtract;
  std::vector<std::u16string> fileMasks{u"*"};  // only "*" is used by this system
  std::u16string archiveName;                  // the module's own path; volume changes rewrite its extension
  int overwriteMode = 0;                       // 0 ask, 1 replace all, 2 skip all, 3 ask
  bool freshenOnly = false;                    // only replace existing, older files
  bool updateOnly = false;                     // never replace a file that is as new or newer
  int setModifiedTime = 2;                     // apply that time when not 0
  int setCreationTime = 2;
  int setAccessTime = 2;
  bool keepBrokenFiles = false;                // keep a file whose checksum test failed
  bool noAttributes = false;
  bool dropArchiveAttribute = false;
  bool neverAsk = false;                       // 0 in this system
  // No password prompt (the unattended mode): without a password given in
  // advance an encrypted member fails as one with a wrong password does.
  bool noPasswordPrompt = false;
  // A password supplied in advance (command-line harness); null when the
  // user is to be asked. Not owned.
  const ProtectedPassword* advancePassword = nullptr;
  // Receives every folder and file the run creates and every file it
  // replaces, in order (engine/install_journal.h); null: nothing is recorded.
  // Not owned.
  InstallJournal* journal = nullptr;

  bool IsTest() const { return command == kCommandTest; }
};

}  // namespace qrx
