// qrxsfx build beside zip -9 -r on the same folder, in the same run: a copy of
// an application-like tree (headers, documentation, programs, some files that
// are already compressed). Prints the best wall-clock time and the archive
// size of each, and their ratios (the goal is below 1 for both).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "bench_util.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMB = 1 << 20;

fs::path Work() {
  return fs::absolute(qrx::bench::WorkFolder("build"));
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

fs::path BesideSelf(const std::string& name) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return name;
  self[n] = 0;
  return fs::path(self).parent_path() / name;
}

// Names any archiver and Windows accept, so that every tool gets the same tree.
bool PlainName(const std::string& name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c >= 0x80 || std::string("<>:\"|?*\\").find(static_cast<char>(c)) != std::string::npos) return false;
  }
  return true;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Copies regular files (links followed) from `from` into `to` until `budget`
// bytes are taken, leaving out names that differ only in case (one file for
// Windows).
void Gather(const fs::path& from, const fs::path& to, std::uintmax_t budget) {
  std::set<std::string> taken_names;
  std::error_code error;
  std::uintmax_t taken = 0;
  for (auto it = fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied, error);
       it != fs::recursive_directory_iterator() && taken < budget; it.increment(error)) {
    if (error) break;
    const fs::path relative = fs::relative(it->path(), from, error);
    bool plain = true;
    for (const fs::path& part : relative) plain = plain && PlainName(part.string());
    if (!plain || !fs::is_regular_file(it->path(), error)) continue;
    if (!taken_names.insert(Lower(relative.string())).second) continue;
    const std::uintmax_t size = fs::file_size(it->path(), error);
    if (error || size > 8 * kMB) continue;
    fs::create_directories((to / relative).parent_path(), error);
    if (fs::copy_file(it->path(), to / relative, fs::copy_options::skip_existing, error)) taken += size;
  }
}

// The tree is made once and kept for later runs; a marker beside it says it is complete.
fs::path MakeTree() {
  const fs::path tree = Work() / "app", complete = Work() / "app.complete";
  if (fs::exists(complete)) return tree;
  fs::remove_all(tree);
  Gather("/usr/include", tree / "include", 24 * kMB);
  Gather("/usr/share/doc", tree / "doc", 16 * kMB);
  Gather("/usr/bin", tree / "bin", 32 * kMB);
  Gather("/usr/share/man/man1", tree / "man", 4 * kMB);  // gzip files: stored, not deflated
  if (std::FILE* mark = std::fopen(complete.c_str(), "w")) std::fclose(mark);
  return tree;
}

struct Outcome {
  double seconds = 0;
  std::uintmax_t bytes = 0;
};

// Best of three runs; the output is removed before each run, outside the timing.
Outcome Measure(const std::string& command, const fs::path& output, std::uintmax_t subtract) {
  Outcome best{1e300, 0};
  for (int round = 0; round < 3; ++round) {
    fs::remove(output);
    Run("sync");
    const auto start = std::chrono::steady_clock::now();
    if (!Run(command + " >/dev/null 2>&1")) return {};
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best.seconds = std::min(best.seconds, took.count());
  }
  best.bytes = fs::file_size(output) - subtract;
  fs::remove(output);
  return best;
}

std::uintmax_t TreeBytes(const fs::path& tree, std::uintmax_t& files) {
  std::uintmax_t bytes = 0;
  files = 0;
  for (const auto& e : fs::recursive_directory_iterator(tree)) {
    if (e.is_regular_file()) {
      bytes += e.file_size();
      ++files;
    }
  }
  return bytes;
}

}  // namespace

int main() {
  fs::create_directories(Work());
  const fs::path tree = MakeTree();
  std::uintmax_t files = 0;
  const std::uintmax_t bytes = TreeBytes(tree, files);
  const fs::path tool = BesideSelf("qrxsfx");
  // The smallest valid stand-in for the module: the header fields the tool checks.
  const fs::path module = Work() / "module.exe";
  Run("python3 -c \"import struct; b=bytearray(4096); b[0:2]=b'MZ'; struct.pack_into('<I',b,60,64); "
      "b[64:68]=b'PE\\0\\0'; struct.pack_into('<H',b,68,0x8664); struct.pack_into('<H',b,88,0x20B); "
      "struct.pack_into('<I',b,196,16); open('" + module.string() + "','wb').write(b)\"");
  const std::uintmax_t moduleBytes = fs::file_size(module);

  const std::string benchmark = "build from " + std::to_string(files) + " files of " +
                                std::to_string(bytes / kMB) + " MB";
  const fs::path ours = Work() / "setup.exe", zip = Work() / "app.zip";
  const std::string build = Quote(tool) + " build --module " + Quote(module) + " -o " + Quote(ours);
  const Outcome oursDefault = Measure(build + " " + Quote(tree), ours, moduleBytes);
  const Outcome oursSmallest = Measure(build + " --level 12 " + Quote(tree), ours, moduleBytes);
  const Outcome oursOneThread = Measure(build + " --threads 1 " + Quote(tree), ours, moduleBytes);
  const Outcome zip9 = Measure("cd " + Quote(tree) + " && zip -9 -r -q " + Quote(zip) + " .", zip, 0);
  if (oursDefault.bytes == 0 || zip9.bytes == 0) {
    std::fprintf(stderr, "a build failed\n");
    return 1;
  }
  for (const auto& [subject, outcome] : {std::pair{"ours", oursDefault}, std::pair{"ours --level 12", oursSmallest},
                                         std::pair{"ours --threads 1", oursOneThread}, std::pair{"zip -9 -r", zip9}}) {
    qrx::bench::Record(benchmark + " time", subject, outcome.seconds, "s");
    qrx::bench::Record(benchmark + " archive size", subject, static_cast<double>(outcome.bytes) / kMB, "MB");
  }
  // Goals: both ratios below 1.
  qrx::bench::Record(benchmark + " time ratio to zip -9", "ours", oursDefault.seconds / zip9.seconds, "x");
  qrx::bench::Record(benchmark + " size ratio to zip -9", "ours", static_cast<double>(oursDefault.bytes) / zip9.bytes, "x");
  return 0;
}
