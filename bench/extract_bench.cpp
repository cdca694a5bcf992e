// qrx-unpack beside unzip and bsdtar on the same archives, in the same run:
// stored, one of many small files in folders (as a real application has) and
// one of a single large file; and the Deflate archives of bench_archives.py,
// 13,057 files and one big member. Prints the best wall-clock time of each and,
// with strace, the system calls each tool makes per extracted file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench_util.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSmallFiles = 5000;
constexpr int kFolders = 100;
constexpr long kLargeBytes = 256L << 20;

fs::path Work() {
  const char* work = std::getenv("QRX_BENCH_WORK");
  return fs::path(work ? work : "build/bench") / "extract";
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Makes the two stored archives with Python's zipfile (once; reused later).
bool MakeArchives(const fs::path& small, const fs::path& large) {
  if (fs::exists(small) && fs::exists(large)) return true;
  std::ostringstream script;
  script << "import os, zipfile\n"
         << "with zipfile.ZipFile('" << small.string() << "', 'w', zipfile.ZIP_STORED) as z:\n"
         << "    for i in range(" << kSmallFiles << "):\n"
         << "        z.writestr('app/part%02d/file%05d.dat' % (i % " << kFolders << ", i), os.urandom(512 + (i * 7919) % 6000))\n"
         << "with zipfile.ZipFile('" << large.string() << "', 'w', zipfile.ZIP_STORED, allowZip64=True) as z:\n"
         << "    with z.open('big.bin', 'w', force_zip64=True) as f:\n"
         << "        for _ in range(" << (kLargeBytes >> 20) << "): f.write(os.urandom(1 << 20))\n";
  const fs::path py = Work() / "make.py";
  std::ofstream(py) << script.str();
  return Run("python3 " + Quote(py));
}

std::string UnpackPath() {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "qrx-unpack";
  self[n] = 0;
  return (fs::path(self).parent_path() / "qrx-unpack").string();
}

struct Tool {
  std::string subject;
  std::string (*command)(const std::string& unpack, const fs::path& archive, const fs::path& dest);
};

const Tool kTools[] = {
    {"ours", [](const std::string& u, const fs::path& a, const fs::path& d) {
       return "'" + u + "' " + Quote(a) + " '-o" + d.string() + "' -y";
     }},
    {"unzip", [](const std::string&, const fs::path& a, const fs::path& d) {
       return "unzip -qq -o " + Quote(a) + " -d " + Quote(d);
     }},
    {"bsdtar", [](const std::string&, const fs::path& a, const fs::path& d) {
       return "bsdtar -x -f " + Quote(a) + " -C " + Quote(d);
     }},
};

// Total system calls of `command` (and its children) as strace counts them.
long CountSyscalls(const std::string& command) {
  const fs::path report = Work() / "strace.txt";
  if (!Run("strace -f -c -o " + Quote(report) + " sh -c \"" + command + "\" >/dev/null 2>&1")) return -1;
  std::ifstream in(report);
  std::string line, last;
  while (std::getline(in, line)) {
    if (line.find("total") != std::string::npos) last = line;
  }
  std::istringstream fields(last);
  double percent, seconds;
  long usecs, calls;
  if (!(fields >> percent >> seconds >> usecs >> calls)) return -1;
  return calls;
}

// Seconds one extraction takes; clearing the destination and flushing earlier
// writes stay outside the timed part. Negative when the tool failed.
double TimeOnce(const std::string& command, const fs::path& dest) {
  fs::remove_all(dest);
  fs::create_directories(dest);
  Run("sync");
  const auto start = std::chrono::steady_clock::now();
  const bool ok = Run(command + " >/dev/null 2>&1");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return ok ? took.count() : -1;
}

// Best of five rounds, the tools taking turns in every round.
void Measure(const std::string& benchmark, const fs::path& archive, int files) {
  const std::string unpack = UnpackPath();
  struct Subject {
    const Tool* tool;
    fs::path dest;
    std::string command;
    double best = 1e300;
    bool ok = true;
  };
  std::vector<Subject> subjects;
  for (const Tool& tool : kTools) {
    if (tool.subject != "ours" && !Run("command -v " + tool.subject + " >/dev/null 2>&1")) continue;
    const fs::path dest = Work() / ("out-" + tool.subject);
    subjects.push_back({&tool, dest, tool.command(unpack, archive, dest)});
  }
  for (int round = 0; round < 5; ++round) {
    for (Subject& s : subjects) {
      if (!s.ok) continue;
      const double seconds = TimeOnce(s.command, s.dest);
      s.ok = seconds >= 0;
      if (s.ok) s.best = std::min(s.best, seconds);
    }
  }
  double ours = 0, bsdtar = 0;
  const bool haveStrace = Run("command -v strace >/dev/null 2>&1");
  for (Subject& s : subjects) {
    const std::string& name = s.tool->subject;
    if (!s.ok) {
      std::fprintf(stderr, "%s failed: %s\n", name.c_str(), s.command.c_str());
      continue;
    }
    qrx::bench::Record(benchmark, name, s.best, "s");
    if (name == "ours") ours = s.best;
    if (name == "bsdtar") bsdtar = s.best;
    if (haveStrace) {
      fs::remove_all(s.dest);
      fs::create_directories(s.dest);
      const long calls = CountSyscalls(s.command);
      if (calls > 0) qrx::bench::Record(benchmark + " system calls per file", name,
                                        static_cast<double>(calls) / files, "calls");
    }
    fs::remove_all(s.dest);
  }
  // Target: no slower than bsdtar (a ratio of at most 1).
  if (ours > 0 && bsdtar > 0) qrx::bench::Record(benchmark + " time ratio to bsdtar", "ours", ours / bsdtar, "x");
}

// The Deflate archives shared with the Wine comparison (bench_archives.py):
// file count and path of each, empty when they could not be made.
std::vector<std::pair<int, fs::path>> DeflateArchives() {
  const char* source = std::getenv("QRX_SOURCE");
  const fs::path script = fs::path(source ? source : ".") / "bench" / "bench_archives.py";
  const fs::path folder = Work().parent_path() / "archives";
  if (!Run("python3 " + Quote(script) + " " + Quote(folder) + " >/dev/null")) return {};
  return {{13057, folder / "many-files.zip"}, {1, folder / "big-member.zip"}};
}

}  // namespace

int main() {
  fs::create_directories(Work());
  const fs::path small = Work() / "small-files.zip";
  const fs::path large = Work() / "large-file.zip";
  if (!MakeArchives(small, large)) {
    std::fprintf(stderr, "could not make the benchmark archives\n");
    return 1;
  }
  Measure("extract " + std::to_string(kSmallFiles) + " small stored files", small, kSmallFiles);
  Measure("extract one stored file of 256 MB", large, 1);
  const auto deflated = DeflateArchives();
  if (deflated.empty()) std::fprintf(stderr, "could not make the Deflate archives\n");
  for (const auto& [files, archive] : deflated) {
    Measure(files > 1 ? "extract 13,057 Deflate files (200 MB)" : "extract one Deflate member of 100 MiB",
            archive, files);
  }
  return 0;
}
