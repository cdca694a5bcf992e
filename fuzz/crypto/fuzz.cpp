// The whole engine on an encrypted archive with mutated headers and data and
// the fixed password "secret". The last input byte, when the input is longer
// than 22 bytes, picks how the password arrives: bit 0 set gives it in advance,
// otherwise the prompt answers it once (bit 1 set: a wrong answer first) and
// then cancels; bit 2 set runs the portable AES, SHA-1 and CRC-32 code
// instead of the processor's instructions. The archive is written to a
// scratch folder beside the destination, which is emptied after every run.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/cpu_features.h"
#include "foundation/error_tracker.h"
#include "foundation/message_sink.h"
#include "foundation/protected_password.h"

namespace {

namespace fs = std::filesystem;

class FuzzCallbacks : public qrx::QuietEngineCallbacks {
 public:
  explicit FuzzCallbacks(bool wrongFirst) : wrongFirst_(wrongFirst) {}
  bool OnEntryStatus(const std::u16string&, bool) override { return !cancelled_; }
  bool IsCancelRequested() override { return cancelled_; }
  int OnOverwritePrompt(std::u16string&, std::int64_t, std::uint64_t, int) override {
    return qrx::kReplace;
  }
  bool OnPasswordNeeded(int, const std::u16string&, qrx::ProtectedPassword& store) override {
    ++asked_;
    if (wrongFirst_ && asked_ == 1) {
      store.Set(u"wrong");
      return true;
    }
    if (asked_ <= (wrongFirst_ ? 2 : 1)) {
      store.Set(u"secret");
      return true;
    }
    store.Clear();
    cancelled_ = true;
    return false;
  }

 private:
  bool wrongFirst_;
  int asked_ = 0;
  bool cancelled_ = false;
};

struct Scratch {
  fs::path folder;
  fs::path archive;
  qrx::QuietMessageSink sink{qrx::kBoxAnswerOk};
  Scratch() {
    folder = fs::temp_directory_path() / ("qrx_fuzz_crypto_" + std::to_string(::getpid()));
    fs::create_directories(folder / "out");
    archive = folder / "input.zip";
    qrx::Errors().SetSink(&sink);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  std::uint8_t mode = size > 22 ? data[size - 1] : 0;
  {
    std::ofstream out(scratch.archive, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qrx::ExtractOptions options;
  const std::string name = scratch.archive.string();
  options.archiveName = std::u16string(name.begin(), name.end());
  options.overwriteMode = 1;
  qrx::ProtectedPassword advance;
  if (mode & 1) {
    advance.Set(u"secret");
    options.advancePassword = &advance;
  }
  FuzzCallbacks callbacks((mode & 2) != 0);
  // The engine extracts into the current folder; the fuzzer's own relative
  // paths need the old one back.
  const fs::path previous = fs::current_path();
  fs::current_path(scratch.folder / "out");
  qrx::ForcePortableCode((mode & 4) != 0);
  qrx::RunEngine(options, callbacks);
  qrx::ForcePortableCode(false);
  fs::current_path(previous);
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(scratch.folder / "out", ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
  return 0;
}
