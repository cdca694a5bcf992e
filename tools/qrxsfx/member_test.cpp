// A test run of RunEngine with callbacks that never ask anyone.
#include "qrxsfx/member_test.h"

#include <map>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/protected_password.h"
#include "foundation/text_convert.h"
#include "foundation/text_format.h"
#include "foundation/wipe.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"
#include "qrxsfx/engine_report.h"

namespace qrxsfx {
namespace {

class TestCallbacks final : public qrx::QuietEngineCallbacks {
 public:
  std::uint64_t entries = 0;
  std::vector<std::u16string> names;
  std::string passwordNeededBy;

  bool OnEntryStatus(const std::u16string& name, bool) override {
    ++entries;
    names.push_back(name);
    return true;
  }
  int OnOverwritePrompt(std::u16string&, std::int64_t, std::uint64_t, int) override { return qrx::kReplace; }
  // Reached only without a password given in advance: nobody can answer.
  bool OnPasswordNeeded(int, const std::u16string& entryName, qrx::ProtectedPassword& store) override {
    store.Clear();
    if (passwordNeededBy.empty()) passwordNeededBy = qrx::WideToUtf8(entryName);
    return false;
  }
};

}  // namespace

MemberTestResult TestMembers(const std::string& installer, const std::string& password) {
  MemberTestResult result;
  qrx::ExtractOptions options;
  options.command = qrx::kCommandTest;
  qrx::Utf8ToWide(installer, options.archiveName);
  qrx::ProtectedPassword advance;
  if (!password.empty()) {
    std::u16string wide;
    qrx::Utf8ToWide(password, wide);
    advance.Set(wide.c_str());
    qrx::WipeBytes(wide.data(), wide.size() * sizeof(char16_t));
    options.advancePassword = &advance;
  }
  EngineReport report;
  TestCallbacks callbacks;
  qrx::RunEngine(options, callbacks);
  result.exitCode = report.ExitCode();
  result.entriesSeen = callbacks.entries;
  // The engine's line for a wrong password, one per member, is told apart
  // by its text, so that a report can count them instead of repeating them.
  std::map<std::string, std::string> wrongPasswordLines;
  for (const std::u16string& name : callbacks.names) {
    wrongPasswordLines.emplace(
        qrx::WideToUtf8(qrx::FormatText(qrx::LoadMessageText(qrx::IDS_WRONGFILEPASSWORD), name)),
        qrx::WideToUtf8(name));
  }
  for (std::string& line : report.lines) {
    auto found = wrongPasswordLines.find(line);
    if (found != wrongPasswordLines.end()) {
      result.wrongPassword.push_back(found->second);
    } else {
      result.lines.push_back(std::move(line));
    }
  }
  result.passwordNeededBy = callbacks.passwordNeededBy;
  return result;
}

}  // namespace qrxsfx
