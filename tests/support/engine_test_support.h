// Helpers for the engine tests: a temporary folder, callbacks that record
// what the engine shows and answer prompts from a script, a run of the engine
// inside a folder, and a byte-for-byte tree comparison.
#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/engine_callbacks.h"
#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "foundation/crc32.h"
#include "foundation/protected_password.h"
#include "foundation/text_convert.h"

namespace qrx::test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    path_ = fs::temp_directory_path() /
            ("qrx-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::u16string U16(const std::string& utf8) {
  std::u16string out;
  Utf8ToWide(utf8, out);
  return out;
}

inline std::string U8(const std::u16string& text) { return WideToUtf8(text); }

class ScriptedCallbacks : public QuietEngineCallbacks {
 public:
  void OnArchiveStatus(char16_t command, const std::u16string& name) override {
    archiveStatus.push_back(std::string(1, static_cast<char>(command)) + " " + U8(name));
  }
  bool OnEntryStatus(const std::u16string& name, bool) override {
    entryStatus.push_back(U8(name));
    if (cancelAfterEntries >= 0 && static_cast<int>(entryStatus.size()) > cancelAfterEntries)
      cancelled = true;
    return !cancelled;  // as the dialog answers once the user has cancelled
  }
  void OnProgress(std::int64_t position, std::int64_t total) override {
    progress.emplace_back(position, total);
  }
  void OnPumpMessages() override { ++pumps; }
  bool IsCancelRequested() override { return cancelled; }
  int OnOverwritePrompt(std::u16string& name, std::int64_t, std::uint64_t, int) override {
    prompts.push_back(U8(name));
    if (answers.empty()) return kSkip;
    auto [answer, rename] = answers.front();
    answers.pop_front();
    if (answer == kRename) name = U16(rename);
    return answer;
  }
  bool OnPasswordNeeded(int, const std::u16string& entry, ProtectedPassword& store) override {
    passwordRequests.push_back(U8(entry));
    if (passwords.empty()) {
      cancelled = true;
      return false;
    }
    store.Set(U16(passwords.front()).c_str());
    passwords.pop_front();
    return true;
  }

  std::vector<std::string> archiveStatus, entryStatus, prompts, passwordRequests;
  std::vector<std::pair<std::int64_t, std::int64_t>> progress;
  int pumps = 0;
  bool cancelled = false;
  int cancelAfterEntries = -1;  // cancel once this many entry lines were shown
  std::deque<std::pair<int, std::string>> answers;
  std::deque<std::string> passwords;
};

// Runs the engine on `archive` with the current folder set to `folder`.
inline std::uint32_t RunIn(const fs::path& folder, const fs::path& archive, ExtractOptions& options,
                           EngineCallbacks& callbacks) {
  fs::create_directories(folder);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  options.archiveName = U16(fs::absolute(archive).string());
  const std::uint32_t code = RunEngine(options, callbacks);
  fs::current_path(previous);
  return code;
}

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Relative path -> "D" for a folder or "F" + contents for a file.
inline std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string rel = fs::relative(e.path(), root).string();
    tree[rel] = e.is_directory() ? std::string("D") : "F" + ReadAll(e.path());
  }
  return tree;
}

}  // namespace qrx::test

namespace qrx::test {

// A ZIP archive of stored members, written the plain way (local headers, data,
// central directory, end record) for tests that need exact control.
struct MiniEntry {
  std::string name;
  std::string data;
  std::uint32_t dosTime = (41u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (30u << 5) | 22u;
  std::uint16_t method = 0;
  std::uint8_t host = 0;
  std::uint32_t attributes = 0;
  std::int64_t declaredSize = -1;  // uncompressed size in the headers; -1: the data's size
};

inline void Put16(std::string& s, unsigned v) { s.push_back(static_cast<char>(v & 0xFF)); s.push_back(static_cast<char>((v >> 8) & 0xFF)); }
inline void Put32(std::string& s, std::uint32_t v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }

inline std::uint32_t Crc32Of(const std::string& data) {
  return ~Crc32Update(0xFFFFFFFFu, data.data(), data.size());
}

inline std::string MiniZip(const std::vector<MiniEntry>& entries, const std::string& prefix = "",
                           const std::string& comment = "") {
  std::string out = prefix, central;
  for (const MiniEntry& e : entries) {
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size() - prefix.size());
    const std::uint32_t crc = Crc32Of(e.data);
    const auto size = static_cast<std::uint32_t>(e.declaredSize < 0 ? e.data.size() : e.declaredSize);
    Put32(out, 0x04034B50); Put16(out, 20); Put16(out, 0); Put16(out, e.method);
    Put32(out, e.dosTime); Put32(out, crc); Put32(out, static_cast<std::uint32_t>(e.data.size()));
    Put32(out, size); Put16(out, static_cast<unsigned>(e.name.size())); Put16(out, 0);
    out += e.name + e.data;
    Put32(central, 0x02014B50); Put16(central, 20u | (static_cast<unsigned>(e.host) << 8)); Put16(central, 20);
    Put16(central, 0); Put16(central, e.method); Put32(central, e.dosTime); Put32(central, crc);
    Put32(central, static_cast<std::uint32_t>(e.data.size())); Put32(central, size);
    Put16(central, static_cast<unsigned>(e.name.size())); Put16(central, 0); Put16(central, 0); Put16(central, 0);
    Put16(central, 0); Put32(central, e.attributes); Put32(central, offset);
    central += e.name;
  }
  const std::uint32_t cdOffset = static_cast<std::uint32_t>(out.size() - prefix.size());
  out += central;
  Put32(out, 0x06054B50); Put16(out, 0); Put16(out, 0);
  Put16(out, static_cast<unsigned>(entries.size())); Put16(out, static_cast<unsigned>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size())); Put32(out, cdOffset);
  Put16(out, static_cast<unsigned>(comment.size()));
  return out + comment;
}

// A PE32+ image of `size` bytes whose certificate table starts at `certificates`.
inline std::string SignedImage(std::size_t size, std::uint32_t certificates) {
  std::string image(size, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[60] = 64;
  image.replace(64, 4, std::string("PE\0\0", 4));
  image[64 + 24] = 0x0B;
  image[64 + 25] = 2;
  image[64 + 132] = 16;  // number of data directories
  for (int i = 0; i < 4; ++i) image[64 + 168 + i] = static_cast<char>((certificates >> (8 * i)) & 0xFF);
  return image;
}

}  // namespace qrx::test
