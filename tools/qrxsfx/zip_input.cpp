// The engine extracts into the current folder, so the tool changes into the
// scratch folder for the run and back afterwards.
#include "qrxsfx/zip_input.h"

#include <cctype>
#include <filesystem>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/text_convert.h"
#include "foundation/path_system.h"
#include "qrxsfx/engine_report.h"
#include "qrxsfx/tool_platform.h"

namespace qrxsfx {
namespace {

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
  if (input.size() < 4 || !StatPath(input, true, info) || info.kind != PathKind::kFile) return false;
  std::string ending = input.substr(input.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".zip";
}

ScratchFolder::ScratchFolder() : path_(MakeScratchFolder()) {}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(FsPath(path_), ignored);
}

bool ExtractZipInput(const std::string& archive, const std::string& folder, std::vector<std::string>& errors) {
  qrx::ExtractOptions options;
  std::u16string name;
  std::error_code ignored;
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
  const bool returned = qrx::ChangeDirectory(back);
  if (callbacks.encrypted) {
    errors.push_back(archive + ": has encrypted members; extract it yourself and give the folder");
    return false;
  }
  for (const std::string& line : report.lines) errors.push_back(archive + ": " + line);
  if (!returned) errors.push_back("cannot return to the working folder");
  return report.ExitCode() == qrx::XC_SUCCESS && returned;
}

}  // namespace qrxsfx
