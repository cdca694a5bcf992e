// Shared helpers for the benchmarks: a monotonic clock, best-of-N timing,
// whole-file reads and writes, and the JSON rows every benchmark appends to
// build/bench/results.json.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qrx::bench {

// Seconds taken by the fastest of `repeats` calls of `body`.
double BestSeconds(int repeats, const std::function<void()>& body);

// Best time of each subject over `rounds` rounds, the subjects taking turns in
// every round so that a busy spell of the machine hits them alike.
std::vector<double> BestOfRounds(int rounds, const std::vector<std::function<void()>>& subjects);

// The benchmarks' scratch folder `name` under QRX_BENCH_WORK (default
// build/bench), where their archives and streams are kept between runs.
std::filesystem::path WorkFolder(const std::string& name);

// Keeps the process on the processor it runs on now, so that moves between
// cores do not blur the figures (Linux only; elsewhere nothing).
void StayOnThisProcessor();

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Appends {"benchmark", "subject", "value", "unit"} to the results file named by
// QRX_BENCH_RESULTS (default build/bench/results.jsonl) and prints the row.
void Record(const std::string& benchmark, const std::string& subject, double value,
            const std::string& unit);

}  // namespace qrx::bench
