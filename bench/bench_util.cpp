/*
 * Keeps the fastest of several timed runs of a callable, and writes each measurement as one JSON
 * line to both a results file and standard output.
 */
#include "bench_util.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace qrx::bench {

double BestSeconds(int repeats, const std::function<void()>& body) {
  // Starts above any real duration, so the first run replaces it; with no repeats, 1e300 itself is
  // returned.
  double best = 1e300;
  for (int i = 0; i < repeats; ++i) {
    auto start = std::chrono::steady_clock::now();
    body();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

void Record(const std::string& benchmark, const std::string& subject, double value,
            const std::string& unit) {
  const char* path = std::getenv("QRX_BENCH_RESULTS");
  std::ofstream out(path ? path : "build/bench/results.jsonl", std::ios::app);
  char line[512];
  std::snprintf(line, sizeof line,
                "{\"benchmark\": \"%s\", \"subject\": \"%s\", \"value\": %.4f, \"unit\": \"%s\"}",
                benchmark.c_str(), subject.c_str(), value, unit.c_str());
  out << line << "\n";
  std::printf("%s\n", line);
}

}  // namespace qrx::bench
