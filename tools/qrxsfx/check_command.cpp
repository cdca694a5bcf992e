// qrxsfx check SCRIPT [INPUT...] [--follow-outside-links] | check setup.exe,
// either with [--code-page N]
// A script file is encoded as build would store it; with inputs, the names
// its Setup, Presetup and Shortcut lines point to are looked up among them.
// An installer is read as the module reads itself: its comment and members.
#include <cstdio>
#include <iterator>

#include "engine/engine_run.h"
#include "engine/zip_format.h"
#include "foundation/text_convert.h"
#include "qrxsfx/archive_map.h"
#include "qrxsfx/command_arguments.h"
#include "qrxsfx/pe_image.h"
#include "qrxsfx/script_check.h"
#include "qrxsfx/script_encoding.h"
#include "qrxsfx/source_tree.h"
#include "qrxsfx/tool_platform.h"

namespace qrxsfx {
namespace {

// Script files are named as compilers name source files ("setup.txt:3:"),
// installers with the script's line ("setup.exe: line 3:").
int Report(const std::string& file, bool isScriptFile, const std::vector<Finding>& findings) {
  // Findings go to standard output because they are the result of this command; the build prints
  // its own to standard error.
  for (const Finding& f : findings) {
    std::printf("%s\n", (isScriptFile ? FormatFindingIn(file, f) : file + ": " + FormatFinding(f)).c_str());
  }
  // The findings decide the exit code, and the closing line appears only when that code is clean.
  const int code = ExitCodeOf(findings);
  if (code == kExitClean) std::printf("%s: no problems found\n", file.c_str());
  return code;
}

int CheckInstaller(const std::string& path, unsigned codePage) {
  const ArchiveMap map = ReadArchiveMap(path);
  if (map.locateResult != 0) return Failure(path + ": the module finds no usable archive in it");
  std::u16string wide;
  qrx::Utf8ToWide(path, wide);
  const qrx::ArchiveComment comment = qrx::ReadArchiveComment(wide);
  std::vector<Finding> findings;
  if (!comment.present && map.end.commentLength != 0) {
    findings.push_back({true, 0, "the module cannot read the script: it is not within the last " +
                                     std::to_string(kModuleCommentWindow) + " bytes of the file"});
  } else if (comment.length > kMaxScriptBytes) {
    findings.push_back({true, 0, "the script takes " + std::to_string(comment.length) +
                                     " bytes; the module reads at most " + std::to_string(kMaxScriptBytes)});
  }
  for (const qrx::EntryRecord& e : map.entries) {
    if (qrx::zip::IsSupportedMethod(e.method)) continue;
    // A warning, as for script lines the module takes otherwise: the installer
    // runs, but ends with an error for that file.
    findings.push_back({false, 0, qrx::WideToUtf8(e.name) + ": compression method " + std::to_string(e.method) +
                                     ", which the module cannot extract (it decodes stored, Deflate, Deflate64 and LZMA)"});
  }
  const CheckResult check = CheckScript(ScriptTextOf(CommentBytesOf(comment.text), codePage), MemberNames(map), true);
  findings.insert(findings.end(), check.findings.begin(), check.findings.end());
  return Report(path, false, findings);
}

int CheckScriptFile(const std::string& path, const std::vector<std::string>& inputs, unsigned codePage,
                    const SourceOptions& sourceOptions) {
  std::string utf8;
  if (!ReadInputFile(path, utf8)) return kExitErrors;
  const EncodedScript encoded = EncodeScript(utf8, codePage);
  std::vector<Finding> findings;
  for (const ScriptProblem& p : encoded.problems) findings.push_back({true, p.line, p.message});
  std::vector<std::string> names, errors;
  if (!inputs.empty()) {
    for (const SourceEntry& e : CollectSources(inputs, sourceOptions, errors)) names.push_back(e.name);
    for (const std::string& e : errors) Failure(e);
    if (!errors.empty()) return kExitErrors;
  }
  const CheckResult check = CheckScript(ScriptTextOf(encoded.bytes, codePage), names, !inputs.empty());
  findings.insert(findings.end(), check.findings.begin(), check.findings.end());
  return Report(path, true, findings);
}

}  // namespace

int RunCheck(const std::vector<std::string>& args) {
  const CommandArguments a(args, {"--code-page"}, {"--follow-outside-links"});
  if (!a.Ok()) return Failure(a.Error());
  if (a.Operands().empty()) return Failure("check takes a script or an installer");
  unsigned codePage = kDefaultCodePage;
  if (!CodePageOption(a, codePage)) return kExitErrors;
  const std::string& target = a.Operands()[0];
  if (!CheckReadable(target)) return kExitErrors;
  if (ReadPeImage(target).isPe) {
    if (a.Operands().size() != 1) return Failure("an installer is checked on its own");
    return CheckInstaller(target, codePage);
  }
  SourceOptions sourceOptions;
  sourceOptions.followOutsideLinks = a.Flag("--follow-outside-links");
  return CheckScriptFile(target, std::vector<std::string>(a.Operands().begin() + 1, a.Operands().end()), codePage,
                         sourceOptions);
}

}  // namespace qrxsfx
