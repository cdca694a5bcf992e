/*
 * Times callables by the steady clock, moves whole files between disk and memory, and logs figures
 * as one JSON object per line. The functions keep no state between calls: both environment
 * variables are read afresh on each call, and separate benchmark programs meet only through files
 * on disk.
 */
#include "bench_util.h"

#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace qrx::bench {

std::filesystem::path WorkFolder(const std::string& name) {
  const char* work = std::getenv("QRX_BENCH_WORK");
  return std::filesystem::path(work ? work : "build/bench") / name;
}

void StayOnThisProcessor() {
#ifdef __linux__
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  CPU_SET(sched_getcpu(), &cpus);
  // Pid 0 means the calling thread; threads and child processes it starts later inherit the mask.
  sched_setaffinity(0, sizeof cpus, &cpus);
#endif
}

double BestSeconds(int repeats, const std::function<void()>& body) {
  // Larger than any real timing, so the first run replaces it; with `repeats` of 0 it is returned
  // unchanged.
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    auto start = std::chrono::steady_clock::now();
    body();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

std::vector<double> BestOfRounds(int rounds, const std::vector<std::function<void()>>& subjects) {
  std::vector<double> best(subjects.size(), 1e300);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      // One run per turn: 2 rounds of subjects A and B run A, B, A, B.
      best[i] = std::min(best[i], BestSeconds(1, subjects[i]));
    }
  }
  return best;
}

// A file that cannot be opened gives an empty vector, which callers test to skip a missing corpus.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void Record(const std::string& benchmark, const std::string& subject, double value,
            const std::string& unit) {
  const char* path = std::getenv("QRX_BENCH_RESULTS");
  std::ofstream out(path ? path : "build/bench/results.jsonl", std::ios::app);
  char line[512];
  // Four decimals are kept: 0.01236 becomes 0.0124.
  std::snprintf(line, sizeof line,
                "{\"benchmark\": \"%s\", \"subject\": \"%s\", \"value\": %.4f, \"unit\": \"%s\"}",
                benchmark.c_str(), subject.c_str(), value, unit.c_str());
  out << line << "\n";
  std::printf("%s\n", line);
}

}  // namespace qrx::bench
