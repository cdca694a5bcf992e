// What the script interpreter needs from the main dialog and the system. The
// main dialog supplies the Win32 implementation; tests supply one that records
// every call and answers from a table, so that the interpreter runs natively.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qrx {

// The longest path, in units without a terminator, that the shell takes as
// a program to start or a shortcut's target (MAX_PATH - 1). Longer names
// make its calls fail, and some shells fault on them.
inline constexpr std::size_t kMaxShellPathUnits = 259;

enum class RegistryRoot { LocalMachine, CurrentUser };

// How a started program's window is shown (SW_SHOWNORMAL, SW_HIDE, SW_MAXIMIZE, SW_MINIMIZE).
enum class ShowMode { Normal, Hide, Maximize, Minimize };

struct FoundEntry {
  std::u16string full_name;
  bool is_folder = false;
};

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;

  // The main dialog.
  virtual void SetCaption(const std::u16string& text) = 0;
  virtual void SetDestinationText(const std::u16string& text) = 0;
  virtual void AddDestinationChoice(const std::u16string& text) = 0;
  // A Yes/No question box owned by the dialog; true for Yes.
  virtual bool AskYesNo(const std::u16string& question, const std::u16string& caption) = 0;
  // Ends the main dialog with `result` (EndDialog).
  virtual void EndMainDialog(int result) = 0;

  // Environment and registry. ExpandEnvironment leaves the text unchanged and
  // returns false on any failure; ReadRegistryString returns false and the
  // default in `out` when the key or value cannot be read.
  virtual bool ExpandEnvironment(std::u16string& text) = 0;
  virtual bool ReadRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                                  const std::u16string& fallback, std::u16string& out) = 0;
  virtual void WriteRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                                   const std::u16string& value) = 0;

  // The file system, relative names resolved against the current directory.
  virtual std::u16string TempFolderPath() = 0;  // GetTempPathW, as the system gives it
  virtual std::u16string CurrentDirectory() = 0;
  virtual bool Exists(const std::u16string& path) = 0;
  // The matches of a mask ("." and ".." never), in enumeration order.
  virtual std::vector<FoundEntry> ListMatches(const std::u16string& mask) = 0;
  virtual void ClearAttributes(const std::u16string& path) = 0;
  // Removes a folder with all its contents, without the recycle bin or dialogs.
  virtual void DeleteFolderTree(const std::u16string& path) = 0;
  virtual bool RemoveFile(const std::u16string& path) = 0;
  virtual bool RenameFile(const std::u16string& from, const std::u16string& to) = 0;
  virtual void DeleteAtRestart(const std::u16string& path) = 0;

  // Programs and shortcuts of the script.
  virtual void RunSetupProgram(const std::u16string& commandLine, ShowMode show, bool isPresetup) = 0;
  // `items` are the Shortcut line's list items (at least two).
  virtual void CreateShortcut(const std::vector<std::u16string>& items) = 0;
};

}  // namespace qrx
