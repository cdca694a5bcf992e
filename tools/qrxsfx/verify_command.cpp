// qrxsfx verify setup.exe [--password P | --password-file F] [--code-page N] [--verbose]
// Finds the archive as the module does, checks where a signature lies,
// prints the script and what it does, and tests every member. The report goes
// to standard output, each problem to standard error.
#include <cinttypes>
#include <cstdio>

#include "engine/central_directory.h"
#include "engine/engine_run.h"
#include "engine/entry_record.h"
#include "foundation/text_convert.h"
#include "qrxsfx/archive_map.h"
#include "qrxsfx/command_arguments.h"
#include "qrxsfx/member_test.h"
#include "qrxsfx/module_image.h"
#include "qrxsfx/pe_image.h"
#include "qrxsfx/script_check.h"
#include "qrxsfx/script_encoding.h"

namespace qrxsfx {
namespace {

// Prints each problem to standard error at once and keeps the gravest exit code so far. That rests
// on the exit codes rising from clean over warnings to errors: a warning after an error leaves the
// error's code in place.
class Verdict {
 public:
  explicit Verdict(std::string file) : file_(std::move(file)) {}
  void Error(const std::string& message) { Say("error: " + message, kExitErrors); }
  void Warning(const std::string& message) { Say("warning: " + message, kExitWarnings); }
  // The parameter type is written with its namespace because the method's name hides the type
  // inside the class.
  void Finding(const qrxsfx::Finding& f) { Say("script " + FormatFinding(f), f.isError ? kExitErrors : kExitWarnings); }
  int Code() const { return code_; }

 private:
  void Say(const std::string& line, int code) {
    std::fprintf(stderr, "%s: %s\n", file_.c_str(), line.c_str());
    code_ = std::max(code_, code);
  }
  std::string file_;
  int code_ = kExitClean;
};

std::string Number(std::uint64_t n) { return std::to_string(n); }

// The signature must come after the whole archive: the module looks for the
// archive and its script only in the part of the file before the certificate
// table, the script in its last 64 KiB.
void CheckSignature(const PeImage& pe, const ArchiveMap& map, const qrx::ArchiveComment& comment, Verdict& verdict) {
  const bool scriptFound = comment.present;
  if (pe.certificateOffset == 0) {
    std::printf("  signature:   none\n");
    if (comment.cut) verdict.Error("the file ends inside the archive comment, so the module reads a cut script");
    return;
  }
  // Taken in 64 bits so that offset plus size cannot wrap round a 32-bit limit and seem to end
  // inside the file.
  const std::uint64_t start = pe.certificateOffset, end = start + pe.certificateSize;
  const auto fileLength = static_cast<std::uint64_t>(map.fileLength);
  std::printf("  signature:   %" PRIu32 " bytes at offset %" PRIu64 "\n", pe.certificateSize, start);
  // This error and the next two return, so one misplaced signature yields one message; the last
  // two tests can both report.
  if (end > fileLength) {
    verdict.Error("the certificate table (offset " + Number(start) + ", " + Number(pe.certificateSize) +
                  " bytes) reaches past the end of the file (" + Number(fileLength) +
                  " bytes): the signature is damaged");
    return;
  }
  if (comment.cut) {
    verdict.Error("the signature (offset " + Number(start) + ") begins inside the archive comment: the module reads "
                  "the script only up to the signature");
    return;
  }
  // The directory offset recorded in the archive is shifted by extraBytes to give a position in
  // the file, which can be compared with the signature's. With a recorded offset of 1000 and 50000
  // extra bytes the directory lies at 51000, and a signature at 40000 is reported as lying before
  // it.
  const std::uint64_t directory = map.end.centralDirOffset + static_cast<std::uint64_t>(map.extraBytes);
  if (start <= directory || start <= static_cast<std::uint64_t>(map.endRecordOffset)) {
    verdict.Error("the signature (offset " + Number(start) + ") lies before the archive's central directory (offset " +
                  Number(directory) + "): the installer was signed before the archive was appended, and the module "
                  "rejects it as corrupt. Build the installer first, then sign it");
    return;
  }
  // end cannot exceed fileLength here, so the difference below does not wrap. With a signature
  // ending at 90000 in a file of 90016 bytes, 16 bytes are reported, as a warning only.
  if (end != fileLength) {
    verdict.Warning(Number(fileLength - end) +
                    " bytes follow the signature; they are not covered by it");
  }
  // A comment length in the end record while no script was found means that the archive has a
  // comment which the search did not reach.
  if (map.end.commentLength != 0 && !scriptFound) {
    verdict.Error("the module cannot read its script: it looks for it in the last " + Number(kModuleCommentWindow) +
                  " bytes before the signature");
  }
}

void PrintExtras(const ModuleExtras& extras) {
  if (extras.hasLanguage) {
    std::printf("  language:    %zu entries%s\n--- language block\n%s\n--- end of language block\n",
                extras.languageEntries, extras.rightToLeft ? ", right to left" : "",
                qrx::WideToUtf8(extras.languageText).c_str());
  }
  if (!extras.preload.empty()) {
    std::string names;
    for (const std::u16string& name : extras.preload) names += (names.empty() ? "" : " ") + qrx::WideToUtf8(name);
    std::printf("  preload:     %s\n", names.c_str());
  }
}

// Gives the total for the wrong-password message; the comparison adds 1 or 0 for each entry.
std::uint64_t EncryptedMembers(const ArchiveMap& map) {
  std::uint64_t count = 0;
  for (const qrx::EntryRecord& e : map.entries) count += (e.flags & qrx::kEntryEncrypted) != 0;
  return count;
}

void PrintArchive(const ArchiveMap& map, std::uint64_t archiveStart) {
  std::uint64_t files = 0, folders = 0, size = 0, packed = 0, encrypted = 0;
  for (const qrx::EntryRecord& e : map.entries) {
    const bool folder = !e.name.empty() && e.name.back() == u'\\';
    (folder ? folders : files) += 1;
    size += static_cast<std::uint64_t>(e.size);
    packed += static_cast<std::uint64_t>(e.packedSize);
    encrypted += (e.flags & qrx::kEntryEncrypted) != 0;
  }
  std::printf("  module:      %" PRIu64 " bytes before the archive\n", archiveStart);
  std::printf("  archive:     %" PRIu64 " files, %" PRIu64 " folders, %" PRIu64 " bytes in %" PRIu64 "%s\n", files, folders,
              size, packed, map.zip64 ? ", ZIP64" : "");
  if (encrypted) std::printf("  encrypted:   %" PRIu64 " members\n", encrypted);
}

// Summary lines appear only for values that are set; the script itself follows in full. A line
// break is added when its last line has none, so that the end marker starts a line of its own; an
// empty script needs none.
void PrintScript(const std::u16string& script, const CheckResult& check) {
  std::printf("  script:      %zu characters\n", script.size());
  const ScriptSummary& s = check.summary;
  if (!s.title.empty()) std::printf("  title:       %s\n", s.title.c_str());
  if (!s.destination.empty()) std::printf("  destination: %s\n", s.destination.c_str());
  if (s.silentLevel) std::printf("  silent:      level %d\n", s.silentLevel);
  if (!s.license.empty()) std::printf("  license:     %s\n", s.license.c_str());
  if (!s.appId.empty()) {
    // A scope other than user or ask is shown as all users.
    std::printf("  registers:   %s%s%s, for %s\n", s.appId.c_str(), s.appVersion.empty() ? "" : " ",
                s.appVersion.c_str(),
                s.scope == "user" ? "the current user" : s.scope == "ask" ? "the user's choice" : "all users");
  }
  for (const std::string& p : s.programs) std::printf("  %s\n", p.c_str());
  for (const std::string& c : s.shortcuts) std::printf("  shortcut:    %s\n", c.c_str());
  std::printf("--- script\n%s%s--- end of script\n", qrx::WideToUtf8(script).c_str(),
              !script.empty() && script.back() != u'\n' ? "\n" : "");
}

}  // namespace

// Wrong arguments, an unreadable file or a file that is no Windows program end the run before the
// report starts. After that, problems collect in verdict and the checks go on, so one run can show
// several; only a missing or unusable archive stops early. The gravest problem decides the exit
// code.
int RunVerify(const std::vector<std::string>& args) {
  const CommandArguments a(args, {"--password", "--password-file", "--code-page"}, {"--verbose"});
  if (!a.Ok()) return Failure(a.Error());
  if (a.Operands().size() != 1) return Failure("verify takes one installer");
  std::string password;
  if (!PasswordOption(a, password)) return kExitErrors;
  unsigned codePage = kDefaultCodePage;
  if (!CodePageOption(a, codePage)) return kExitErrors;
  const std::string& path = a.Operands()[0];
  Verdict verdict(path);

  if (!CheckReadable(path)) return kExitErrors;
  const PeImage pe = ReadPeImage(path);
  if (!pe.isPe) return Failure(path + " is not a Windows program");
  const ArchiveMap map = ReadArchiveMap(path);
  std::printf("%s\n", path.c_str());
  // The module image always comes first, so an end record found is never at 0.
  if (map.endRecordOffset <= 0) {
    if (pe.certificateOffset != 0) {
      verdict.Error("no archive found between the module and the signature (offset " +
                    Number(pe.certificateOffset) + "): if the installer was signed before the archive was appended, "
                    "the module rejects it as corrupt. Build the installer first, then sign it");
    } else {
      verdict.Error("no archive found behind the module");
    }
    return verdict.Code();
  }
  std::u16string wide;
  qrx::Utf8ToWide(path, wide);
  const qrx::ArchiveComment comment = qrx::ReadArchiveComment(wide);
  CheckSignature(pe, map, comment, verdict);
  // The map's own complaints are printed before locateResult is tested, so they are still seen
  // when the run stops there.
  for (const std::string& line : map.lines) verdict.Error(line);
  if (map.locateResult != 0) {
    verdict.Error("the module finds no usable archive in this file");
    return verdict.Code();
  }
  // Where the module finds the archive's first record, and so where its
  // search for a language block ends.
  const std::uint64_t archiveStart = static_cast<std::uint64_t>(qrx::FindArchiveStart(wide).value_or(0));
  PrintArchive(map, archiveStart);
  PrintExtras(ReadModuleExtras(path, archiveStart));
  if (comment.present && !comment.text.empty()) {
    // The script is decoded with the page from --code-page or the default, and that one text is
    // both checked and printed, so the findings refer to what the user sees.
    const std::u16string script = ScriptTextOf(CommentBytesOf(comment.text), codePage);
    const CheckResult check = CheckScript(script, MemberNames(map), true);
    PrintScript(script, check);
    for (const Finding& f : check.findings) verdict.Finding(f);
  } else {
    std::printf("  script:      none (the installer shows its built-in introduction)\n");
  }

  // Everything the test returns goes through verdict, so a member that fails also sets the exit
  // code, and several of the messages below can appear together.
  const MemberTestResult test = TestMembers(path, password);
  for (const std::string& line : test.lines) verdict.Error(line);
  if (!test.wrongPassword.empty()) {
    // With 2 failures among 5 encrypted members the line reads 2 of 5; the names follow only with
    // --verbose.
    verdict.Error("wrong password: " + Number(test.wrongPassword.size()) + " of " + Number(EncryptedMembers(map)) +
                  " encrypted members" + (a.Flag("--verbose") ? "" : " (--verbose names them)"));
    if (a.Flag("--verbose")) {
      for (const std::string& name : test.wrongPassword) verdict.Error("wrong password for " + name);
    }
  }
  if (!test.passwordNeededBy.empty()) {
    verdict.Error("\"" + test.passwordNeededBy + "\" is encrypted; give --password to test the encrypted members");
  }
  if (test.exitCode != qrx::XC_SUCCESS) {
    verdict.Error("the module would end this installation with exit code " + Number(test.exitCode));
  }
  // The closing words follow the whole verdict, not the member test alone: a damaged signature or
  // a script error also gives "problems found", while warnings alone still give "all passed".
  std::printf("tested %" PRIu64 " of %zu members: %s\n", test.entriesSeen, map.entries.size(),
              verdict.Code() == kExitErrors ? "problems found" : "all passed");
  return verdict.Code();
}

}  // namespace qrxsfx
