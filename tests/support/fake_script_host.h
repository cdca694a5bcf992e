// A ScriptHost that keeps the dialog, the registry and the file system in
// memory and records every call as one line of text, so tests can check both
// the effects and their order. Also used by the script fuzz target.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "installer/script_host.h"

namespace qrx::test {

inline std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

class FakeScriptHost : public ScriptHost {
 public:
  // What the fake answers.
  std::map<std::u16string, std::u16string> registry;  // "HKLM\key\name" or "HKCU\key\name" -> value
  std::map<std::u16string, std::u16string> environment;  // NAME -> value, for %NAME%
  std::set<std::u16string> existing;                  // paths that exist
  std::map<std::u16string, std::vector<FoundEntry>> matches;  // mask -> entries
  std::set<std::u16string> undeletable;               // DeleteFile fails for these
  std::u16string temp_path = u"C:\\Temp\\";
  std::u16string current_directory = u"C:\\Dest";
  bool answer_yes = true;

  // What happened.
  std::vector<std::string> calls;
  std::u16string caption;
  std::u16string destination_text;
  std::vector<std::u16string> destination_choices;
  int ended_with = -1;

  void SetCaption(const std::u16string& text) override {
    caption = text;
    calls.push_back("caption " + Narrow(text));
  }
  void SetDestinationText(const std::u16string& text) override {
    destination_text = text;
    calls.push_back("destination " + Narrow(text));
  }
  void AddDestinationChoice(const std::u16string& text) override {
    destination_choices.push_back(text);
    calls.push_back("choice " + Narrow(text));
  }
  bool AskYesNo(const std::u16string& question, const std::u16string& title) override {
    calls.push_back("ask " + Narrow(question) + " | " + Narrow(title));
    return answer_yes;
  }
  void EndMainDialog(int result) override {
    ended_with = result;
    calls.push_back("end " + std::to_string(result));
  }
  bool ExpandEnvironment(std::u16string& text) override {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      std::size_t close = text[i] == u'%' ? text.find(u'%', i + 1) : std::u16string::npos;
      auto found = close == std::u16string::npos ? environment.end()
                                                  : environment.find(text.substr(i + 1, close - i - 1));
      if (found == environment.end()) {
        out += text[i];
        continue;
      }
      out += found->second;
      i = close;
    }
    text = out;
    return true;
  }
  bool ReadRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                          const std::u16string& fallback, std::u16string& out) override {
    auto found = registry.find(RegistryPath(root, key, name));
    out = found == registry.end() ? fallback : found->second;
    return found != registry.end();
  }
  void WriteRegistryString(RegistryRoot root, const std::u16string& key, const std::u16string& name,
                           const std::u16string& value) override {
    registry[RegistryPath(root, key, name)] = value;
    calls.push_back("store " + Narrow(RegistryPath(root, key, name)) + " = " + Narrow(value));
  }
  std::u16string TempFolderPath() override { return temp_path; }
  std::u16string CurrentDirectory() override { return current_directory; }
  bool Exists(const std::u16string& path) override { return existing.count(path) != 0; }
  std::vector<FoundEntry> ListMatches(const std::u16string& mask) override {
    calls.push_back("list " + Narrow(mask));
    auto found = matches.find(mask);
    return found == matches.end() ? std::vector<FoundEntry>{} : found->second;
  }
  void ClearAttributes(const std::u16string& path) override { calls.push_back("attributes " + Narrow(path)); }
  void DeleteFolderTree(const std::u16string& path) override {
    calls.push_back("rmtree " + Narrow(path));
    existing.erase(path);
  }
  bool RemoveFile(const std::u16string& path) override {
    calls.push_back("delete " + Narrow(path));
    if (undeletable.count(path)) return false;
    existing.erase(path);
    return true;
  }
  bool RenameFile(const std::u16string& from, const std::u16string& to) override {
    calls.push_back("move " + Narrow(from) + " -> " + Narrow(to));
    existing.erase(from);
    existing.insert(to);
    return true;
  }
  void DeleteAtRestart(const std::u16string& path) override { calls.push_back("at-restart " + Narrow(path)); }
  void RunSetupProgram(const std::u16string& commandLine, ShowMode show, bool isPresetup) override {
    static const char* const kShow[] = {"normal", "hide", "max", "min"};
    calls.push_back(std::string(isPresetup ? "presetup " : "setup ") + kShow[static_cast<int>(show)] + " " +
                    Narrow(commandLine));
  }
  void CreateShortcut(const std::vector<std::u16string>& items) override {
    std::string line = "shortcut";
    for (const std::u16string& item : items) line += " [" + Narrow(item) + "]";
    calls.push_back(line);
  }

  static std::u16string RegistryPath(RegistryRoot root, const std::u16string& key, const std::u16string& name) {
    return (root == RegistryRoot::LocalMachine ? u"HKLM\\" : u"HKCU\\") + key + u"\\" + name;
  }
};

}  // namespace qrx::test
