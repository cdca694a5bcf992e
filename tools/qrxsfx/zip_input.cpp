// The engine extracts into the current folder, so the tool changes into the
// scratch folder for the run and back afterwards.
#include "qrxsfx/zip_input.h"

#include <cctype>
#include <filesystem>
#include <map>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/text_convert.h"
#include "engine/entry_record.h"
#include "foundation/path_safe.h"
#include "foundation/path_system.h"
#include "foundation/text_char_class.h"
#include "qrxsfx/archive_map.h"
#include "qrxsfx/engine_report.h"
#include "qrxsfx/tool_platform.h"
#include "qrxsfx/windows_names.h"

namespace qrxsfx {
namespace {

// Answers the engine with nobody present. A request for a password is refused and remembered in
// encrypted, which IsCancelRequested then returns, so the engine is asked to stop instead of going
// on through the other members.
class UnattendedCallbacks final : public qrx::QuietEngineCallbacks {
 public:
  bool encrypted = false;

  bool IsCancelRequested() override { return encrypted; }
  int OnOverwritePrompt(std::u16string&, std::int64_t, std::uint64_t, int) override { return qrx::kReplace; }
  bool OnPasswordNeeded(int, const std::u16string&, qrx::ProtectedPassword&) override {
    encrypted = true;
    return false;
  }
};

}  // namespace

bool IsZipInput(const std::string& input) {
  PathInfo info;
  // The length test comes first because taking the last four characters of a shorter name would
  // fail. Links are followed, so a link to an archive counts.
  if (input.size() < 4 || !StatPath(input, true, info) || info.kind != PathKind::kFile) return false;
  std::string ending = input.substr(input.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".zip";
}

ScratchFolder::ScratchFolder() : path_(MakeScratchFolder()) {}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The path is empty when no folder could be made, and there is then nothing to remove. Errors
  // are ignored because a destructor has no way to report them.
  if (!path_.empty()) std::filesystem::remove_all(FsPath(path_), ignored);
}

bool ExtractZipInput(const std::string& archive, const std::string& folder, std::vector<std::string>& errors,
                     std::set<std::u16string>& listedFolders) {
  for (const qrx::EntryRecord& entry : ReadArchiveMap(archive).entries) {
    if (entry.name.empty() || entry.name.back() != u'\\') continue;
    std::u16string name = qrx::SafeOutputName(entry.name);
    while (!name.empty() && qrx::IsPathSeparator(name.back())) name.pop_back();
    if (!name.empty()) listedFolders.insert(WindowsNameKey(qrx::WideToUtf8(name)));
  }
  qrx::ExtractOptions options;
  std::u16string name;
  std::error_code ignored;
  // Made absolute before the change of folder, since a relative archive name would otherwise be
  // looked up in the scratch folder.
  qrx::Utf8ToWide(Utf8Path(std::filesystem::absolute(FsPath(archive), ignored)), name);
  options.archiveName = name;
  options.overwriteMode = 1;
  std::u16string back, scratch;
  qrx::Utf8ToWide(folder, scratch);
  if (!qrx::CurrentDirectory(back) || !qrx::ChangeDirectory(scratch)) {
    errors.push_back(folder + ": cannot be entered");
    return false;
  }
  EngineReport report;
  UnattendedCallbacks callbacks;
  qrx::RunEngine(options, callbacks);
  // Goes back before any result is judged, so the return for encrypted members also comes after
  // the change back.
  const bool returned = qrx::ChangeDirectory(back);
  if (callbacks.encrypted) {
    errors.push_back(archive + ": has encrypted members; extract it yourself and give the folder");
    return false;
  }
  for (const std::string& line : report.lines) errors.push_back(archive + ": " + line);
  if (!returned) errors.push_back("cannot return to the working folder");
  return report.ExitCode() == qrx::XC_SUCCESS && returned;
}

void DateUnlistedFolders(std::vector<SourceEntry>& entries, std::size_t input,
                         const std::set<std::u16string>& listedFolders) {
  const auto listed = [&listedFolders](const SourceEntry& e) {
    return listedFolders.count(WindowsNameKey(e.name.substr(0, e.name.size() - 1))) != 0;
  };
  // The newest time below each folder, from the parents of every file and
  // listed folder (an unlisted folder's own time is the build's).
  std::map<std::string, std::int64_t> newest;
  for (const SourceEntry& e : entries) {
    if (e.input != input || (e.isFolder && !listed(e))) continue;
    const std::string name = e.isFolder ? e.name.substr(0, e.name.size() - 1) : e.name;
    // Climbs through the parents: a/b/c.txt updates a/b/ and then a/. The test for slash > 0 keeps
    // slash - 1 from wrapping.
    for (std::size_t slash = name.rfind('/'); slash != std::string::npos && slash > 0; slash = name.rfind('/', slash - 1)) {
      auto [at, isNew] = newest.emplace(name.substr(0, slash + 1), e.modified);
      if (!isNew) at->second = std::max(at->second, e.modified);
    }
  }
  for (SourceEntry& e : entries) {
    if (e.input != input || !e.isFolder || listed(e)) continue;
    // A folder with no file or listed folder below it has no entry here and keeps its time.
    auto found = newest.find(e.name);
    if (found != newest.end()) e.modified = found->second;
  }
}

}  // namespace qrxsfx
