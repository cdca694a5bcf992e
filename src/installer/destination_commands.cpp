// Path, SavePath, TempMode and Delete.
#include "installer/destination_commands.h"

#include "foundation/path_name.h"
#include "installer/app_registration.h"
#include "foundation/text_char_class.h"
#include "foundation/text_compare.h"
#include "foundation/text_number.h"
#include "installer/script_host.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Path and TempMode record their choice in the session and show it in the dialog, while Delete
// acts at once on the current directory. The session's destination keeps the path the script asked
// for and serves as the registry key for the saved one, so loading and storing meet under the same
// name only while it stays unchanged. The dialog, the registry and the file system are all reached
// through the host.
constexpr std::size_t kQuestionLimit = 2048;
constexpr int kLastRestartSuffix = 999;
constexpr int kDialogResultOk = 1;  // IDOK

bool BeginsWithDrive(const std::u16string& text) {
  return text.size() >= 2 && IsAsciiLetter(text[0]) && text[1] == u':';
}

}  // namespace

void ApplyPathCommand(ScriptHost& host, SfxSession& session, const std::u16string& value) {
  if (!session.destination.empty()) return;
  std::u16string path = value;
  if (path.size() > 2 && path.front() == u'"' && path.back() == u'"') {
    path.pop_back();
    path.erase(0, 1);
  }
  if (path.size() >= 2 && path[0] == u'.' && path[1] == u'\\') {
    if (path.size() == 2) return;
    path.erase(0, 2);
  } else if ((path.empty() || path[0] != u'\\') && !BeginsWithDrive(path)) {
    std::u16string base;
    if (session.scope == InstallScope::User) {
      // A per-user installation goes below the user's own programs folder.
      base = kUserProgramsBase;
      host.ExpandEnvironment(base);
    } else {
      host.ReadRegistryString(RegistryRoot::LocalMachine, kProgramFilesKey, kProgramFilesValue, u"", base);
    }
    AddTrailingSeparator(base);
    path.insert(0, base);
  }
  session.destination = path;
  std::u16string shown = path;
  LoadSavedPath(host, session, shown);
  host.SetDestinationText(shown);
  host.AddDestinationChoice(session.destination);
  if (shown != session.destination) host.AddDestinationChoice(shown);
}

// "C:\Apps" gives "C%%Apps". Paths that differ only in the kind of slash share one name.
std::u16string SavedPathValueName(const std::u16string& destination) {
  std::u16string name = destination;
  for (char16_t& c : name) {
    if (c == u':' || c == u'\\' || c == u'/') c = u'%';
  }
  return name;
}

void LoadSavedPath(ScriptHost& host, const SfxSession& session, std::u16string& path) {
  if (!session.save_path) return;
  std::u16string saved;
  // A failed read or an empty saved value leaves the caller's path as it was.
  if (host.ReadRegistryString(RegistryRoot::CurrentUser, kSavedPathKey, SavedPathValueName(path), u"", saved) &&
      !saved.empty()) {
    path = saved;
  }
}

void StoreSavedPath(ScriptHost& host, const SfxSession& session, const std::u16string& chosenPath) {
  if (!session.save_path || session.destination.empty()) return;
  // Keyed by the scripted destination, not the chosen path, because that is what the next run
  // looks up.
  host.WriteRegistryString(RegistryRoot::CurrentUser, kSavedPathKey, SavedPathValueName(session.destination),
                           chosenPath);
}

void ApplyTempModeSettings(SfxSession& session) {
  if (session.silent_level == 0) session.silent_level = 2;
  session.temp_mode = true;
}

// Consuming both units of a pair keeps an escaped backslash from joining the next letter: \\n
// gives \n as two characters, not a line feed. Other backslashes, including a last one, are
// copied.
std::u16string UnescapeQuestion(const std::u16string& question) {
  std::u16string out;
  out.reserve(question.size());
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (question[i] == u'\\' && i + 1 < question.size()) {
      if (question[i + 1] == u'\\') {
        out += u'\\';
        ++i;
        continue;
      }
      if (question[i + 1] == u'n') {
        out += u'\n';
        ++i;
        continue;
      }
    }
    out += question[i];
  }
  return out;
}

std::u16string ChooseTempFolder(ScriptHost& host, std::u16string tempPath) {
  AddTrailingSeparator(tempPath);
  for (unsigned n = 0;; ++n) {
    std::u16string candidate = tempPath;
    candidate.append(kTempFolderPrefix).append(UIntToText(n));
    if (!host.Exists(candidate)) return candidate;
  }
}

void ApplyTempModeFolder(ScriptHost& host, SfxSession& session, const std::vector<std::u16string>& items) {
  session.temp_folder = ChooseTempFolder(host, host.TempFolderPath());
  host.SetDestinationText(session.temp_folder);

  std::u16string question;
  std::u16string caption;
  int texts = 0;
  for (const std::u16string& item : items) {
    // The switch may stand anywhere in the list and takes no text slot. The first two other items
    // are question and caption; further ones are ignored.
    if (CompareNoCaseN(item, u"@set:user", 9) == 0) {
      session.temp_folder_user_only = true;
    } else if (texts == 0) {
      question = item;
      ++texts;
    } else if (texts == 1) {
      caption = item;
      ++texts;
    }
  }
  question = UnescapeQuestion(question);
  // Cut after unescaping, so the limit counts the units actually shown.
  if (question.size() > kQuestionLimit) question.resize(kQuestionLimit);

  // The silent level cannot decide this, since ApplyTempModeSettings itself raises 0 to 2.
  if (session.silent_from_command_line || (question.empty() && caption.empty())) return;
  if (host.AskYesNo(question, caption)) return;
  // A No takes back the folder chosen above before the dialog is closed.
  session.temp_folder.clear();
  session.cancelled = true;
  host.EndMainDialog(kDialogResultOk);
}

std::u16string RestartDeleteName(ScriptHost& host, const std::u16string& name) {
  std::u16string candidate;
  for (int n = 0; n <= kLastRestartSuffix; ++n) {
    candidate = name;
    candidate.append(u".").append(UIntToText(static_cast<std::uint32_t>(n))).append(u".tmp");
    if (!host.Exists(candidate)) break;
  }
  return candidate;
}

void ApplyDeleteCommand(ScriptHost& host, const std::u16string& value) {
  const std::u16string directory = host.CurrentDirectory();
  const std::u16string mask = JoinPath(directory, value);
  std::u16string root = PathRoot(directory);
  // With the separator added, a current directory equal to the root counts as a root whether or
  // not it ends in one.
  AddTrailingSeparator(root);
  // A mask with wildcards at a drive or share root must not remove folders there.
  const bool atRoot = directory.size() < 4 || directory.size() <= root.size();
  const bool guardFolders = atRoot && HasWildcards(value);

  for (const FoundEntry& entry : host.ListMatches(mask)) {
    // Windows refuses to delete read-only files, so attributes go first.
    host.ClearAttributes(entry.full_name);
    if (entry.is_folder) {
      if (guardFolders) return;
      host.DeleteFolderTree(entry.full_name);
    }
    // A folder already removed drops out here; whatever still exists and resists deletion is moved
    // aside.
    if (host.Exists(entry.full_name) && !host.RemoveFile(entry.full_name)) {
      std::u16string aside = RestartDeleteName(host, entry.full_name);
      // Renaming frees the original name at once. If it fails, nothing is scheduled and the entry
      // stays in place.
      if (host.RenameFile(entry.full_name, aside)) host.DeleteAtRestart(aside);
    }
  }
}

}  // namespace qrx
