// Shared helpers for the benchmarks: a monotonic clock, best-of-N timing and
// the JSON rows every benchmark appends to build/bench/results.json.
#pragma once
#include <functional>
#include <string>

namespace qrx::bench {

// Seconds taken by the fastest of `repeats` calls of `body`.
double BestSeconds(int repeats, const std::function<void()>& body);

// Appends {"benchmark", "subject", "value", "unit"} to the results file named by
// QRX_BENCH_RESULTS (default build/bench/results.jsonl) and prints the row.
void Record(const std::string& benchmark, const std::string& subject, double value,
            const std::string& unit);

}  // namespace qrx::bench
