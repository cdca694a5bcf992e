// qrx-unpack beside unzip and bsdtar on the same archives, in the same run:
// stored, one of many small files in folders (as a real application has) and
// one of a single large file; the Deflate archives of bench_archives.py,
// 13,057 files and one big member; and 10,000 and 100,000 tiny files (20 to 200
// bytes), also against the floor of creating the same files directly (create,
// write, set the time, close). Prints the best wall-clock time of each (for
// the tiny files also per file) and, with strace, the system calls each tool
// makes per extracted file.
#include <fcntl.h>
#include <sys/stat.h>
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
  return qrx::bench::WorkFolder("extract");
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

// The name and size of tiny file `i`, as MakeTinyArchive writes it.
std::string TinyName(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "app/part%02d/file%06d.dat", i % kFolders, i);
  return name;
}
int TinySize(int i) { return 20 + (i * 7919) % 181; }

// `count` tiny Deflate members in kFolders folders, made with Python's zipfile.
bool MakeTinyArchive(const fs::path& archive, int count) {
  if (fs::exists(archive)) return true;
  std::ostringstream script;
  script << "import os, zipfile\n"
         << "with zipfile.ZipFile('" << archive.string() << "', 'w', zipfile.ZIP_DEFLATED) as z:\n"
         << "    for i in range(" << count << "):\n"
         << "        z.writestr('app/part%02d/file%06d.dat' % (i % " << kFolders << ", i), "
         << "os.urandom(20 + (i * 7919) % 181))\n";
  const fs::path py = Work() / "make-tiny.py";
  std::ofstream(py) << script.str();
  return Run("python3 " + Quote(py));
}

// The floor for `count` tiny files: only what any extractor must do for each
// (its folder once, then create, write, set the modification time, close).
double FloorOnce(const fs::path& dest, int count) {
  fs::remove_all(dest);
  fs::create_directories(dest);
  Run("sync");
  std::vector<char> data(256, 'x');
  const auto start = std::chrono::steady_clock::now();
  for (int folder = 0; folder < std::min(count, kFolders); ++folder) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/app/part%02d", dest.c_str(), folder);
    if (folder == 0) ::mkdir((dest / "app").c_str(), 0755);
    ::mkdir(name, 0755);
  }
  const timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  for (int i = 0; i < count; ++i) {
    const int fd = ::open((dest / TinyName(i)).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data.data(), static_cast<std::size_t>(TinySize(i))) != TinySize(i)) return -1;
    ::futimens(fd, times);
    ::close(fd);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return took.count();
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

// Best of five rounds, the tools taking turns in every round; with `floor`,
// the floor of creating the same tiny files takes its turn too.
void Measure(const std::string& benchmark, const fs::path& archive, int files, bool floor = false) {
  // QRX_BENCH_FILTER=text measures only the benchmarks whose name contains it.
  const char* filter = std::getenv("QRX_BENCH_FILTER");
  if (filter != nullptr && benchmark.find(filter) == std::string::npos) return;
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
  double floorBest = 1e300;
  const fs::path floorDest = Work() / "out-floor";
  for (int round = 0; round < 5; ++round) {
    if (floor) {
      const double seconds = FloorOnce(floorDest, files);
      if (seconds >= 0) floorBest = std::min(floorBest, seconds);
    }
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
    // What one file costs, beside the floor's cost of one file.
    if (floor) qrx::bench::Record(benchmark + " time per file", name, s.best / files * 1e6, "us");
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
  if (floor && floorBest < 1e300) {
    fs::remove_all(floorDest);
    qrx::bench::Record(benchmark, "floor: create, write, set time, close", floorBest, "s");
    qrx::bench::Record(benchmark + " time per file", "floor: create, write, set time, close",
                       floorBest / files * 1e6, "us");
    if (ours > 0) qrx::bench::Record(benchmark + " time ratio to the floor", "ours", ours / floorBest, "x");
    if (bsdtar > 0) qrx::bench::Record(benchmark + " time ratio to the floor", "bsdtar", bsdtar / floorBest, "x");
  }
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
  for (int count : {10000, 100000}) {
    const fs::path tiny = Work() / ("tiny-" + std::to_string(count) + ".zip");
    if (!MakeTinyArchive(tiny, count)) {
      std::fprintf(stderr, "could not make %s\n", tiny.c_str());
      continue;
    }
    Measure("extract " + std::to_string(count) + " Deflate files of 20-200 bytes", tiny, count, true);
  }
  const auto deflated = DeflateArchives();
  if (deflated.empty()) std::fprintf(stderr, "could not make the Deflate archives\n");
  for (const auto& [files, archive] : deflated) {
    Measure(files > 1 ? "extract 13,057 Deflate files (200 MB)" : "extract one Deflate member of 100 MiB",
            archive, files);
  }
  return 0;
}
