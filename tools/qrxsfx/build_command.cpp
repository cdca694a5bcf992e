// qrxsfx build -o setup.exe [--module M] [--script FILE] [--code-page N]
//               [--method deflate|lzma] [--level N] [--password P | --password-file F]
//               [--language FILE] [--preload "a.dll b.dll"] [--threads N]
//               [--follow-outside-links] [--strict] [--quiet] INPUT...
// Checks everything before it writes: the module, the script (encoding and
// the checker), the inputs' names. The installer appears only when complete.
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "qrxsfx/command_arguments.h"
#include "qrxsfx/installer_writer.h"
#include "qrxsfx/module_image.h"
#include "qrxsfx/module_location.h"
#include "qrxsfx/progress_line.h"
#include "qrxsfx/script_check.h"
#include "qrxsfx/script_encoding.h"
#include "qrxsfx/source_tree.h"
#include "qrxsfx/tool_platform.h"
#include "qrxsfx/zip_input.h"

namespace qrxsfx {
namespace {

// Lies within both methods' ranges, 0 to 12 for Deflate and 0 to 9 for LZMA, so it serves either
// one when --level is absent.
constexpr int kDefaultLevel = 9;
constexpr char kLzmaReaders[] =
    "LZMA members (ZIP method 14): the installer itself, 7-Zip and bsdtar (libarchive) read them; "
    "Info-ZIP's unzip and other readers without LZMA do not";

// The whole text has to be a decimal number: "9x" fails because the end pointer stops at "x", and
// empty text fails on its own test. A number too large for long comes back as its limit, which the
// range check then refuses. The value is overwritten even on failure, so callers must not go on
// with it.
bool ParseNumber(const std::string& text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == 0 && value >= low && value <= high;
}

// Units are decimal: 9999 gives "9999 bytes", 10000 gives "10.0 kB" and 10000000 gives "10.0 MB".
std::string Size(std::uint64_t bytes) {
  if (bytes < 10000) return std::to_string(bytes) + " bytes";
  char text[32];
  std::snprintf(text, sizeof text, bytes < 10000000 ? "%.1f kB" : "%.1f MB",
                static_cast<double>(bytes) / (bytes < 10000000 ? 1e3 : 1e6));
  return text;
}

// Reads and encodes the script; prints its problems. False when it cannot be used.
bool LoadScript(const std::string& path, unsigned codePage, std::string& comment) {
  std::string utf8;
  if (!ReadInputFile(path, utf8)) return false;
  EncodedScript encoded = EncodeScript(utf8, codePage);
  for (const ScriptProblem& p : encoded.problems) {
    std::fprintf(stderr, "%s\n", FormatFindingIn(path, {true, p.line, p.message}).c_str());
  }
  // The bytes are handed over even when there were problems, so the caller may use them only after
  // a true result.
  comment = std::move(encoded.bytes);
  return encoded.problems.empty();
}

}  // namespace

int RunBuild(const std::vector<std::string>& args) {
  const CommandArguments a(args, {"-o", "--module", "--script", "--method", "--level", "--password", "--password-file",
                                  "--language", "--preload", "--threads", "--code-page"},
                           {"--strict", "--quiet", "--follow-outside-links"});
  if (!a.Ok()) return Failure(a.Error());
  const bool quiet = a.Flag("--quiet");
  const auto output = a.Value("-o");
  if (!output) return Failure("build needs -o OUTPUT");
  if (a.Operands().empty()) return Failure("build needs at least one input folder, file or ZIP archive");

  InstallerSpec spec;
  spec.output = *output;
  const std::string method = a.Value("--method").value_or("deflate");
  if (method != "deflate" && method != "lzma") return Failure("--method takes deflate or lzma");
  spec.compression = method == "lzma" ? Compression::kLzma : Compression::kDeflate;
  // One variable serves both --level and --threads. An option that is absent leaves the default
  // set just before it.
  long number = kDefaultLevel;
  // The range depends on the method, so only the matching test parses the text: level 11 passes
  // with deflate and is refused with lzma.
  if (auto level = a.Value("--level"); level && spec.compression == Compression::kDeflate &&
                                       !ParseNumber(*level, 0, 12, number)) {
    return Failure("--level takes a number from 0 (store) to 12 (smallest)");
  }
  if (auto level = a.Value("--level"); level && spec.compression == Compression::kLzma &&
                                       !ParseNumber(*level, 0, 9, number)) {
    return Failure("--level with --method lzma takes a number from 0 (fastest) to 9 (smallest)");
  }
  spec.level = static_cast<int>(number);
  // hardware_concurrency may return 0 when the count is unknown, hence the minimum of one thread.
  number = std::max(1u, std::thread::hardware_concurrency());
  if (auto threads = a.Value("--threads"); threads && !ParseNumber(*threads, 1, 1024, number)) {
    return Failure("--threads takes a number from 1 to 1024");
  }
  spec.threads = static_cast<unsigned>(number);
  if (!PasswordOption(a, spec.password)) return kExitErrors;
  // An empty password given explicitly is refused here, since spec.password would otherwise look
  // the same as with no password option.
  if (a.Value("--password") && spec.password.empty()) return Failure("--password is empty");

  spec.module = a.Value("--module").value_or(DefaultModulePath());
  if (spec.module.empty()) return Failure("no module found beside the tool; give --module qrxsfx.exe");
  if (const std::string problem = ModuleProblem(spec.module); !problem.empty()) return Failure(problem);

  if (auto language = a.Value("--language")) {
    std::string text;
    if (!ReadInputFile(*language, text)) return kExitErrors;
    // An empty language file still sets the field, which keeps it apart from a build without
    // --language.
    spec.language.emplace(text.begin(), text.end());
  }
  if (auto preload = a.Value("--preload")) {
    spec.preload = PreloadNames(*preload);
    if (spec.preload.empty()) return Failure("--preload names no DLL");
  }

  // The script is encoded with this code page here and decoded with it again for the checker
  // below, so both calls must get the same value.
  unsigned codePage = kDefaultCodePage;
  if (!CodePageOption(a, codePage)) return kExitErrors;
  const auto scriptPath = a.Value("--script");
  if (scriptPath && !LoadScript(*scriptPath, codePage, spec.comment)) return kExitErrors;

  std::string error;
  SourceOptions sourceOptions;
  sourceOptions.latestTime = SourceDateEpoch(error);
  sourceOptions.followOutsideLinks = a.Flag("--follow-outside-links");
  // The error text is tested before any input is touched; past this point it is empty and is used
  // again for WriteInstaller.
  if (!error.empty()) return Failure(error);

  // ZIP inputs are taken apart first; their scratch folders live until the end.
  std::vector<std::unique_ptr<ScratchFolder>> scratch;
  std::vector<std::string> inputs, errors;
  std::map<std::size_t, std::set<std::u16string>> listedFolders;  // by input, for ZIP inputs
  for (const std::string& input : a.Operands()) {
    if (!IsZipInput(input)) {
      inputs.push_back(input);
      continue;
    }
    scratch.push_back(std::make_unique<ScratchFolder>());
    if (scratch.back()->Path().empty()) return Failure("no scratch folder for " + input);
    std::set<std::u16string> listed;
    if (ExtractZipInput(input, scratch.back()->Path(), errors, listed)) {
      // The key is the position the scratch folder is about to get in inputs, so it has to be
      // taken before push_back. For the operands "docs" and "a.zip" the folder gets key 1. A ZIP
      // that fails adds neither a key nor an input, so the two stay in step.
      listedFolders[inputs.size()] = std::move(listed);
      inputs.push_back(scratch.back()->Path());
    }
  }
  // Errors from ZIP inputs and from collecting gather in one list, so a single run prints them all
  // before it stops.
  std::vector<SourceEntry> entries = CollectSources(inputs, sourceOptions, errors);
  for (const auto& [input, listed] : listedFolders) DateUnlistedFolders(entries, input, listed);
  for (const std::string& e : errors) std::fprintf(stderr, "qrxsfx: %s\n", e.c_str());
  if (!errors.empty()) return kExitErrors;
  if (entries.empty()) return Failure("the inputs hold no files or folders");

  if (scriptPath) {
    std::vector<std::string> names;
    for (const SourceEntry& e : entries) names.push_back(e.name);
    // The checker gets the text decoded from the stored bytes, not the file's UTF-8, and so judges
    // what the installer will carry. It has to wait until the entries are known, because it looks
    // names up among them.
    const CheckResult check = CheckScript(ScriptTextOf(spec.comment, codePage), names, true);
    for (const Finding& f : check.findings) {
      std::fprintf(stderr, "%s\n", FormatFindingIn(*scriptPath, f).c_str());
    }
    const int code = ExitCodeOf(check.findings);
    if (code == kExitErrors) return kExitErrors;
    // Errors always end the build, warnings only with --strict. Without it the findings are
    // printed, the installer is written and the exit code is still kExitClean.
    if (code == kExitWarnings && a.Flag("--strict")) {
      // Failure is called just for its message; the code returned is the one for warnings.
      Failure("no installer written: --strict makes the script's warnings fail the build");
      return kExitWarnings;
    }
  }

  std::uint64_t totalFiles = 0, totalBytes = 0;
  for (const SourceEntry& e : entries) {
    // The negated flag adds 1 for a file and 0 for a folder, so two files in one folder count as
    // 2.
    totalFiles += !e.isFolder;
    totalBytes += e.size;
  }
  ProgressLine progress(totalFiles, totalBytes, !quiet);
  // The callback holds a reference to progress, which is destroyed before spec because it is
  // declared later. It must therefore not be called once WriteInstaller has returned.
  spec.progress = [&progress](std::uint64_t files, std::uint64_t bytes) { progress.Update(files, bytes); };

  InstallerSummary summary;
  const bool written = WriteInstaller(spec, entries, summary, error);
  // Ends the progress line on success and failure alike, before an error or the summary is
  // printed.
  progress.Finish();
  if (!written) return Failure(error);
  // --quiet drops the summary and the note on LZMA readers; script findings were already printed
  // above.
  if (quiet) return kExitClean;
  // Findings and progress go to standard error and the summary to standard output; flushing first
  // keeps them in order when both reach the same terminal.
  std::fflush(stderr);
  std::printf("%s: %llu files, %llu folders, %s in %s%s; module %llu bytes, installer %llu bytes\n",
              spec.output.c_str(), static_cast<unsigned long long>(summary.files),
              static_cast<unsigned long long>(summary.folders), Size(summary.dataBytes).c_str(),
              Size(summary.packedBytes).c_str(), summary.zip64 ? " (ZIP64)" : "",
              static_cast<unsigned long long>(summary.moduleBytes),
              static_cast<unsigned long long>(summary.outputBytes));
  if (spec.compression == Compression::kLzma) std::printf("%s\n", kLzmaReaders);
  return kExitClean;
}

}  // namespace qrxsfx
