// Runs the whole engine on arbitrary bytes as the archive, extracting into a
// fresh temporary folder, and fails when anything appears outside that folder
// or the archive's files are changed. The input is split at every "QRXVOLUM"
// into the volumes of a split archive: the parts before the last become
// archive.z01, archive.z02, ..., the last one archive.zip, which the engine is
// given. The first byte's bits also pick options: bit 0 keeps broken files,
// bit 1 runs a second time over the first run's output (existing files,
// prompts), bit 2 supplies a password in advance, bits 3 and 4 the answer to
// the overwrite prompt, bit 5 runs the portable code paths (no AES, SHA,
// carry-less multiply or BMI2 instructions).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/cpu_features.h"
#include "foundation/error_tracker.h"
#include "foundation/message_sink.h"
#include "foundation/protected_password.h"
#include "foundation/text_convert.h"

namespace fs = std::filesystem;

namespace {

class FuzzCallbacks : public qrx::QuietEngineCallbacks {
 public:
  explicit FuzzCallbacks(std::uint8_t bits) : bits_(bits) {}
  int OnOverwritePrompt(std::u16string& name, std::int64_t, std::uint64_t, int) override {
    const int answers[] = {qrx::kReplace, qrx::kSkip, qrx::kReplaceAll, qrx::kRename};
    const int answer = answers[(bits_ >> 3) & 3];
    if (answer == qrx::kRename) name = u"renamed.bin";
    return answer;
  }
  bool OnPasswordNeeded(int, const std::u16string&, qrx::ProtectedPassword& store) override {
    if (asked_++ > 2) return false;
    store.Set(u"secret");
    return true;
  }

 private:
  std::uint8_t bits_;
  int asked_ = 0;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr std::string_view kVolumeMarker = "QRXVOLUM";

// The archive's files by name: the parts of the input between markers.
std::map<std::string, std::string> Volumes(std::string_view input) {
  std::vector<std::string_view> parts;
  for (std::size_t at; (at = input.find(kVolumeMarker)) != std::string_view::npos;) {
    parts.push_back(input.substr(0, at));
    input.remove_prefix(at + kVolumeMarker.size());
  }
  std::map<std::string, std::string> files;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    files[(i < 9 ? "archive.z0" : "archive.z") + std::to_string(i + 1)] = std::string(parts[i]);
  }
  files["archive.zip"] = std::string(input);
  return files;
}

// Every file and folder right below `root`, files with their contents.
std::map<std::string, std::string> Listing(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& e : fs::directory_iterator(root)) {
    entries[e.path().filename().string()] = e.is_regular_file() ? ReadAll(e.path()) : "(folder)";
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static qrx::QuietMessageSink sink;
  static const fs::path home = fs::current_path();
  qrx::Errors().SetSink(&sink);
  const fs::path root = fs::temp_directory_path() / ("qrx-fuzz-engine-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path dest = root / "dest";
  fs::create_directories(dest);
  const std::map<std::string, std::string> volumes =
      Volumes(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& [name, bytes] : volumes) {
    std::ofstream out(root / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const fs::path archive = root / "archive.zip";
  const std::uint8_t bits = size > 0 ? data[0] : 0;
  qrx::ProtectedPassword password;
  password.Set(u"secret");
  qrx::ForcePortableCode((bits & 32) != 0);

  fs::current_path(dest);
  for (int run = 0; run < ((bits & 2) ? 2 : 1); ++run) {
    qrx::ExtractOptions options;
    qrx::Utf8ToWide(archive.string(), options.archiveName);
    options.keepBrokenFiles = (bits & 1) != 0;
    if (bits & 4) options.advancePassword = &password;
    FuzzCallbacks callbacks(bits);
    qrx::RunEngine(options, callbacks);
  }
  fs::current_path(home);
  qrx::ForcePortableCode(false);

  // Only the archive's files, unchanged, and the destination may be there.
  std::map<std::string, std::string> expected = volumes;
  expected["dest"] = "(folder)";
  if (Listing(root) != expected) {
    std::fprintf(stderr, "the engine created or changed something outside its destination\n");
    std::abort();
  }
  fs::remove_all(root);
  return 0;
}
