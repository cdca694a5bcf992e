// The commands that decide where the installation goes and what is removed
// before it: Path, SavePath (the saved destination in the user's registry),
// TempMode (a fresh temporary folder, optionally after a question) and Delete.
// The interpreter dispatches them; the host reaches the dialog and the system.
#pragma once

#include <string>
#include <vector>

namespace qrx {

struct SfxSession;
class ScriptHost;

inline constexpr char16_t kSavedPathKey[] = u"Software\\Quorix SFX";
inline constexpr char16_t kProgramFilesKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion";
inline constexpr char16_t kProgramFilesValue[] = u"ProgramFilesDir";
inline constexpr char16_t kTempFolderPrefix[] = u"QrxSFX";

// Path: acts only while the destination is empty (the first Path wins; -d wins
// over every Path).
void ApplyPathCommand(ScriptHost& host, SfxSession& session, const std::u16string& value);

// The registry value name for a destination: every ":", "\" and "/" becomes "%".
std::u16string SavedPathValueName(const std::u16string& destination);
// With SavePath set, replaces `path` by the path an earlier run saved for it.
void LoadSavedPath(ScriptHost& host, const SfxSession& session, std::u16string& path);
// With SavePath set and a destination, remembers `chosenPath` for the destination.
void StoreSavedPath(ScriptHost& host, const SfxSession& session, const std::u16string& chosenPath);

// TempMode in the settings pass: forces silent level 2 over 0, sets temp_mode.
void ApplyTempModeSettings(SfxSession& session);
// TempMode in the temporary-folder pass: picks the folder, reads "@set:user",
// and asks the question when there is one. A No ends the main dialog cancelled.
void ApplyTempModeFolder(ScriptHost& host, SfxSession& session, const std::vector<std::u16string>& items);
// "\\" becomes "\" and "\n" a line feed, scanning left to right.
std::u16string UnescapeQuestion(const std::u16string& question);
// The first "<temp>QrxSFX<n>" that does not exist; `tempPath` gets a trailing backslash.
std::u16string ChooseTempFolder(ScriptHost& host, std::u16string tempPath);

// Delete: removes the matches of the value in the current directory; folders
// only when the current directory is not a root or the value has no wildcards.
// What cannot be deleted is renamed aside and deleted at the next restart.
void ApplyDeleteCommand(ScriptHost& host, const std::u16string& value);
// The name an undeletable file is moved to: "<name>.<n>.tmp" for the first free
// n from 0, or n = 999 when all are taken.
std::u16string RestartDeleteName(ScriptHost& host, const std::u16string& name);

}  // namespace qrx
