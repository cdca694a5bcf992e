// The texts of the outcome lines.
#include "startup/run_outcome_log.h"

#include "engine/install_journal.h"
#include "foundation/text_number.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

std::u16string Counted(std::size_t n, std::u16string_view one, std::u16string_view many) {
  return UIntToText(static_cast<std::uint32_t>(n)) + u" " + std::u16string(n == 1 ? one : many);
}

}  // namespace

std::vector<std::u16string> RollBackLogLines(const RollBackResult& result) {
  std::vector<std::u16string> lines;
  if (result.files_removed + result.folders_removed + result.left_behind.size() == 0) return lines;
  lines.push_back(u"removed what this run had created: " + Counted(result.files_removed, u"file", u"files") +
                  u", " + Counted(result.folders_removed, u"folder", u"folders") +
                  u" (files it replaced are not restored)");
  for (const std::u16string& path : result.left_behind) lines.push_back(u"could not remove " + path);
  return lines;
}

std::u16string StartedProgramLogLine(const StartedProgram& program) {
  std::u16string line = program.presetup ? u"Presetup program: " : u"Setup program: ";
  line += program.file;
  if (!program.parameters.empty()) line += u" " + program.parameters;
  if (!program.started) return line + u": could not be started";
  if (!program.exit_code_known) return line + u": started, not waited for";
  return line + u": exit code " + UIntToText(program.exit_code);
}

std::u16string LockedFileLogLine(const std::u16string& path, const std::vector<std::u16string>& holders) {
  std::u16string line = u"in use by another program: " + path;
  if (holders.empty()) return line;
  line += u" (held by: ";
  for (std::size_t i = 0; i < holders.size(); ++i) line += (i ? u", " : u"") + holders[i];
  return line + u")";
}

}  // namespace qrx
