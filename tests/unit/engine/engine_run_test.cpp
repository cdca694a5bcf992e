// The engine run's exception guard: a thrown exit code is the run's exit code
// and leaves the partly written file; out of memory and unexpected exceptions
// map to XC_MEMORY and XC_FATAL; the run always releases what it holds.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "engine/extraction_context.h"
#include "engine_test_support.h"
#include "foundation/exit_codes.h"

namespace qrx {
namespace {

using namespace test;

// Throws from the first progress report (after the first 64 KiB of a member).
template <typename Throw>
class ThrowingCallbacks : public ScriptedCallbacks {
 public:
  explicit ThrowingCallbacks(Throw t) : throw_(t) {}
  void OnProgress(std::int64_t, std::int64_t) override { throw_(); }

 private:
  Throw throw_;
};

template <typename Throw>
std::uint32_t RunThrowing(const TempDir& dir, Throw t) {
  WriteAll(dir.path() / "a.zip", MiniZip({{"big.bin", std::string(300000, 'b')}}));
  ExtractOptions options;
  ThrowingCallbacks<Throw> callbacks(t);
  return RunIn(dir.path() / "out", dir.path() / "a.zip", options, callbacks);
}

TEST(EngineRun, ThrownExitCodeEndsTheRunAndKeepsThePartlyWrittenFile) {
  TempDir dir;
  EXPECT_EQ(RunThrowing(dir, [] { throw XC_WRITE; }), 5u);
  ASSERT_TRUE(fs::exists(dir.path() / "out" / "big.bin"));
  EXPECT_LT(fs::file_size(dir.path() / "out" / "big.bin"), 300000u);
  EXPECT_EQ(EngineContext().outputFile, nullptr);
  EXPECT_EQ(EngineContext().archiveFile, nullptr);
}

TEST(EngineRun, OutOfMemoryAndUnexpectedExceptionsAreMapped) {
  TempDir a, b;
  EXPECT_EQ(RunThrowing(a, [] { throw std::bad_alloc(); }), 8u);
  EXPECT_EQ(RunThrowing(b, [] { throw std::runtime_error("boom"); }), 2u);
  EXPECT_EQ(EngineContext().inputBlock, nullptr);
}

}  // namespace
}  // namespace qrx

namespace qrx {
namespace {

using namespace test;

TEST(EngineRun, FileMasksSelectByNamePart) {
  TempDir dir;
  WriteAll(dir.path() / "a.zip", MiniZip({{"docs/a.txt", "a"}, {"docs/b.bin", "b"}, {"c.txt", "c"}}));
  ExtractOptions options;
  options.fileMasks = {u"*.txt"};
  ScriptedCallbacks callbacks;
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "a.zip", options, callbacks), 0u);
  EXPECT_TRUE(fs::exists(dir.path() / "out/docs/a.txt"));
  EXPECT_TRUE(fs::exists(dir.path() / "out/c.txt"));
  EXPECT_FALSE(fs::exists(dir.path() / "out/docs/b.bin"));
  ExtractOptions none;
  none.fileMasks = {u"*.none"};
  EXPECT_EQ(RunIn(dir.path() / "out2", dir.path() / "a.zip", none, callbacks), 1u);  // nothing matched
}

}  // namespace
}  // namespace qrx

namespace qrx {
namespace {

using namespace test;

TEST(EngineRun, ProgressMovesOverSmallStoredFiles) {
  TempDir dir;
  std::vector<MiniEntry> entries;
  for (int i = 0; i < 20; ++i) entries.push_back({"f" + std::to_string(i), std::string(1000, 'x')});
  WriteAll(dir.path() / "a.zip", MiniZip(entries));
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  ASSERT_EQ(RunIn(dir.path() / "out", dir.path() / "a.zip", options, callbacks), 0u);
  ASSERT_EQ(callbacks.progress.size(), 20u);
  for (std::size_t i = 1; i < callbacks.progress.size(); ++i) {
    EXPECT_GE(callbacks.progress[i].first, callbacks.progress[i - 1].first);
  }
  EXPECT_EQ(callbacks.progress.back().second,
            static_cast<std::int64_t>(fs::file_size(dir.path() / "a.zip")));
}

}  // namespace
}  // namespace qrx
