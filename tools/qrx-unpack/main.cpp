// qrx-unpack ARCHIVE [-pPASSWORD] [-oFOLDER] [-y]
// Runs the extraction engine natively on an archive (a ZIP file or a module
// with an archive appended) into FOLDER (default: the current folder).
// Existing files are skipped unless -y asks to replace them. The exit code is
// the one the module ends with for the same archive: the error tracker's, which
// keeps a higher code reported during the run (an empty archive gives 10, a
// directory that does not end in an end record 3) over the engine's mapped
// result. Error lines go to standard error.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "engine/output_files.h"
#include "foundation/error_tracker.h"
#include "foundation/exit_codes.h"
#include "foundation/path_system.h"
#include "foundation/protected_password.h"
#include "foundation/text_convert.h"
#include "foundation/wipe.h"

namespace {

class CommandLineCallbacks : public qrx::QuietEngineCallbacks {
 public:
  explicit CommandLineCallbacks(bool replace) : replace_(replace) {}
  bool IsCancelRequested() override { return cancelled_; }
  int OnOverwritePrompt(std::u16string&, std::int64_t, std::uint64_t, int) override {
    return replace_ ? qrx::kReplaceAll : qrx::kSkip;
  }
  // No prompt: only a password given with -p is used. Without one the run
  // ends as a cancelled prompt does.
  bool OnPasswordNeeded(int, const std::u16string&, qrx::ProtectedPassword& store) override {
    store.Clear();
    std::fprintf(stderr, "qrx-unpack: the archive is encrypted; give its password with -p\n");
    cancelled_ = true;
    return false;
  }

 private:
  bool replace_;
  bool cancelled_ = false;
};

std::u16string Wide(const char* text) {
  std::u16string out;
  qrx::Utf8ToWide(text, out);
  return out;
}

int Usage() {
  std::fprintf(stderr, "usage: qrx-unpack ARCHIVE [-pPASSWORD] [-oFOLDER] [-y]\n");
  return qrx::XC_BAD_REQUEST;
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string archive, folder;
  qrx::ProtectedPassword password;
  bool replace = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, "-p", 2) == 0 && arg[2] != 0) {
      std::u16string text = Wide(arg + 2);
      password.Set(text.c_str());
      qrx::WipeBytes(text.data(), text.size() * sizeof(char16_t));
    } else if (std::strncmp(arg, "-o", 2) == 0 && arg[2] != 0) {
      folder = Wide(arg + 2);
    } else if (std::strcmp(arg, "-y") == 0) {
      replace = true;
    } else if (arg[0] != '-' && archive.empty()) {
      archive = Wide(arg);
    } else {
      return Usage();
    }
  }
  if (archive.empty()) return Usage();

  qrx::ExtractOptions options;
  options.archiveName = qrx::FullPathName(archive);
  if (password.IsSet()) options.advancePassword = &password;
  if (!folder.empty()) {
    qrx::CreateFolderChain(folder, false);
    if (!qrx::ChangeDirectory(folder)) {
      std::fprintf(stderr, "qrx-unpack: cannot enter the output folder\n");
      return qrx::XC_OPEN;
    }
  }
  CommandLineCallbacks callbacks(replace);
  // RunEngine raises its own code in the tracker too, and a cancelled run
  // without an earlier code is XC_USER_BREAK there, as the module's cancel rule has it.
  qrx::RunEngine(options, callbacks);
  return static_cast<int>(qrx::Errors().ExitCode() & 0xFF);
}
