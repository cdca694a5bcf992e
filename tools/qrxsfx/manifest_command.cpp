// qrxsfx manifest setup.exe [--format winget|chocolatey|intune]: what a
// package maintainer copies into the deployment tool's package definition.
#include <cstdio>

#include "engine/engine_run.h"
#include "foundation/path_name.h"
#include "foundation/text_convert.h"
#include "qrxsfx/archive_map.h"
#include "qrxsfx/command_arguments.h"
#include "qrxsfx/install_manifest.h"
#include "qrxsfx/script_check.h"
#include "qrxsfx/script_encoding.h"
#include "qrxsfx/sha256.h"

namespace qrxsfx {

int RunManifest(const std::vector<std::string>& args) {
  const CommandArguments a(args, {"--format", "--code-page"}, {});
  if (!a.Ok()) return Failure(a.Error());
  if (a.Operands().size() != 1) return Failure("manifest takes one installer");
  const std::string format = a.Value("--format").value_or("winget");
  ManifestFormat chosen;
  if (format == "winget") chosen = ManifestFormat::kWinget;
  else if (format == "chocolatey") chosen = ManifestFormat::kChocolatey;
  else if (format == "intune") chosen = ManifestFormat::kIntune;
  else return Failure("--format is winget, chocolatey or intune, not " + format);
  unsigned codePage = kDefaultCodePage;
  if (!CodePageOption(a, codePage)) return kExitErrors;

  const std::string& path = a.Operands()[0];
  if (!CheckReadable(path)) return kExitErrors;
  const ArchiveMap map = ReadArchiveMap(path);
  if (map.endRecordOffset <= 0 || map.locateResult != 0) {
    return Failure(path + ": the module finds no usable archive in it");
  }
  InstallerFacts facts;
  std::u16string wide;
  qrx::Utf8ToWide(path, wide);
  facts.fileName = qrx::WideToUtf8(std::u16string(qrx::NamePart(wide)));
  const std::size_t slash = facts.fileName.find_last_of('/');
  if (slash != std::string::npos) facts.fileName.erase(0, slash + 1);
  facts.sha256 = FileSha256Hex(path);
  if (facts.sha256.empty()) return Failure(path + ": cannot be read");
  const qrx::ArchiveComment comment = qrx::ReadArchiveComment(wide);
  if (comment.present && !comment.text.empty()) {
    const std::u16string script = ScriptTextOf(CommentBytesOf(comment.text), codePage);
    const ScriptSummary summary = CheckScript(script, MemberNames(map), true).summary;
    facts.machineWide = summary.scope != "user" && IsMachineWideDestination(summary.destination, summary.tempMode);
    facts.appId = summary.appId;
    facts.displayName = summary.title;
    facts.displayVersion = summary.appVersion;
    facts.publisher = summary.publisher;
    facts.scope = summary.scope;
  }
  std::fputs(InstallManifestText(chosen, facts).c_str(), stdout);
  return kExitClean;
}

}  // namespace qrxsfx
