/*
 * Tests the file class in two ways: on real files in a scratch folder, and on a table of fake
 * system calls that can fail on demand. The first fixture sends messages to a recording sink and
 * resets the exit code, both of which belong to the global error tracker. The second builds on it
 * and swaps the call table, so reads, writes, seeks and closes go to a FakeSystem that records
 * them and plays back set failures. The tests then compare the recorded calls with the result, the
 * exit code, the messages and any thrown code.
 */
#include "foundation/disk_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/error_tracker.h"
#include "foundation/file_attributes.h"
#include "recording_sink.h"

namespace qrx {
namespace {

namespace fs = std::filesystem;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A file that cannot be opened also gives an empty string, so an expected empty content would not
// prove that the file exists.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder per test, a recording sink and a clean exit code.
class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("qrx_disk_file_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The tracker outlives the test and holds only a pointer to this sink, so TearDown has to
    // detach it before the fixture is destroyed.
    Errors().SetSink(&sink_);
    Errors().RaiseExitCode(XC_SUCCESS);
  }
  void TearDown() override {
    Errors().SetSink(nullptr);
    Errors().RaiseExitCode(XC_SUCCESS);
    fs::remove_all(folder_);
  }
  std::u16string Name(const std::string& leaf) const { return Wide((folder_ / leaf).string()); }
  // Compares only the start of each line, so a test need not know the path or other text that
  // follows. With position 0, rfind tries no later place.
  bool HasLine(std::u16string_view start) const {
    for (const std::u16string& line : sink_.lines) {
      if (line.rfind(start, 0) == 0) return true;
    }
    return false;
  }

  fs::path folder_;
  test::RecordingSink sink_;
};

TEST_F(DiskFileTest, WritesReadsSeeksAndTruncates) {
  {
    DiskFile file;
    ASSERT_TRUE(file.Create(Name("data.bin"), kCreateWriteOnly | kCreateShareRead));
    EXPECT_TRUE(file.Write("0123456789abcdefghij", 20));
    EXPECT_TRUE(file.Write(nullptr, 0));
    EXPECT_EQ(file.Tell(), 20);
    // From 20 this leads to 15, which is also where Truncate cuts below.
    file.Seek(-5, kSeekCurrent);  // negative offsets become absolute positions
    EXPECT_EQ(file.Tell(), 15);
    // Length must leave the position at 15, or Truncate would cut at the wrong place.
    EXPECT_EQ(file.Length(), 20);
    EXPECT_EQ(file.Tell(), 15) << "Length moved the position";
    EXPECT_TRUE(file.Truncate());
    EXPECT_TRUE(file.Close());
  }
  EXPECT_EQ(ReadAll(folder_ / "data.bin"), "0123456789abcde");

  DiskFile file;
  ASSERT_TRUE(file.Open(Name("data.bin")));
  char buffer[64] = {};
  // The file now has 15 bytes, so ten before the end is position 5.
  file.Seek(-10, kSeekEnd);
  EXPECT_EQ(file.Tell(), 5);
  // Fewer bytes than asked for are no error: the 10 that remain are returned.
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 10);
  EXPECT_EQ(std::string(buffer, 10), "56789abcde");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);  // end of file
  EXPECT_TRUE(sink_.lines.empty());
  EXPECT_EQ(Errors().ExitCode(), XC_SUCCESS);
}

// The code is both thrown and recorded as the exit code, so a caller that swallows the exception
// still ends with the fatal code.
TEST_F(DiskFileTest, SeekBeforeTheStartThrowsFatal) {
  std::ofstream(folder_ / "f") << "abc";
  DiskFile file;
  ASSERT_TRUE(file.Open(Name("f")));
  try {
    file.Seek(-10, kSeekBegin);
    FAIL() << "no throw";
  } catch (QRX_EXIT code) {
    EXPECT_EQ(code, XC_FATAL);
  }
  EXPECT_EQ(Errors().ExitCode(), XC_FATAL);
}

// Without a handle, Close and Seek count as done, while Tell and Read throw. Read also prints a
// line here, unlike a failed read of an open file, which only sets the exit code.
TEST_F(DiskFileTest, NoHandle) {
  DiskFile file;
  EXPECT_FALSE(file.Open(Name("missing")));
  EXPECT_TRUE(sink_.lines.empty()) << "a failed open reports nothing itself";
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Close());
  EXPECT_TRUE(file.Seek(5, kSeekBegin));
  EXPECT_THROW(file.Tell(), QRX_EXIT);
  char buffer[4];
  try {
    file.Read(buffer, sizeof buffer);
    FAIL() << "no throw";
  } catch (QRX_EXIT code) {
    EXPECT_EQ(code, XC_READ);
  }
  EXPECT_TRUE(HasLine(u"Read error in the file "));
}

// The destructor deletes a created file that was never closed, so output abandoned halfway, for
// instance by an exception, does not stay on disk. Calling Close is what keeps the file.
TEST_F(DiskFileTest, CreatedFileIsDeletedUnlessClosed) {
  {
    DiskFile kept;
    ASSERT_TRUE(kept.Create(Name("kept"), 0x12));
    kept.Write("x", 1);
    kept.Close();
    DiskFile dropped;
    ASSERT_TRUE(dropped.Create(Name("dropped"), 0x11));
    dropped.Write("x", 1);
  }
  EXPECT_TRUE(fs::exists(folder_ / "kept"));
  EXPECT_FALSE(fs::exists(folder_ / "dropped"));
  // An opened file is only closed by the destructor, never deleted.
  { DiskFile opened; ASSERT_TRUE(opened.Open(Name("kept"))); }
  EXPECT_TRUE(fs::exists(folder_ / "kept"));
}

// Opening again on the same object first closes the created file as Close would. The created mark
// must go too, or the destructor would delete the file that was only opened.
TEST_F(DiskFileTest, ReopeningReplacesTheNameAndClearsTheCreatedState) {
  std::ofstream(folder_ / "a") << "a";
  DiskFile file;
  ASSERT_TRUE(file.Create(Name("new"), 0x12));
  ASSERT_TRUE(file.Open(Name("a")));
  EXPECT_EQ(file.Name(), Name("a"));
  EXPECT_TRUE(fs::exists(folder_ / "new")) << "the first file was closed normally, not deleted";
}

// ---- Failures the real system cannot be made to produce on demand ----

struct FakeSystem {
  // The fake calls are lambdas without captures, as plain function pointers require, so they find
  // their state through this pointer. It must be set before the first call.
  static FakeSystem* current;
  std::vector<std::uint32_t> readSizes;
  int failReads = 0;        // this many reads fail before reads succeed
  bool pipe = false;
  bool lockViolation = false;
  std::vector<std::uint32_t> writeSizes;
  std::vector<std::uint32_t> partialWrites;  // written counts of failing writes, in order
  std::vector<std::int64_t> seeks;
  std::int64_t position = 1000;
  bool closeFails = false;
  int flushes = 0;
  std::uint64_t times[3] = {};

  // Starts from the real table, so an entry not replaced here still reaches the system.
  static DiskFileCalls Calls() {
    DiskFileCalls calls = SystemDiskFileCalls();
    calls.open = [](const char16_t*, bool) -> FileHandle { return 7; };
    calls.create = [](const char16_t*, bool, bool) -> FileHandle { return 7; };
    calls.read = [](FileHandle, void*, std::uint32_t size, std::uint32_t* count) {
      // The full count is reported even when the read fails, so the code under test must go by the
      // return value and not by the count.
      current->readSizes.push_back(size);
      *count = size;
      if (current->failReads == 0) return true;
      --current->failReads;
      return false;
    };
    calls.isCharDeviceOrPipe = [](FileHandle) { return current->pipe; };
    calls.lastErrorIsLockViolation = [] { return current->lockViolation; };
    calls.write = [](FileHandle, const void*, std::uint32_t size, std::uint32_t* written) {
      current->writeSizes.push_back(size);
      // With the list empty, each write succeeds in full. Otherwise the write fails and reports
      // the first listed count, which is then used up.
      if (current->partialWrites.empty()) {
        *written = size;
        return true;
      }
      *written = current->partialWrites.front();
      current->partialWrites.erase(current->partialWrites.begin());
      return false;
    };
    calls.setPosition = [](FileHandle, std::int64_t distance, int origin, std::int64_t* now) {
      // Only absolute moves change the position and are recorded; with another origin the distance
      // is ignored and the current position is given back.
      if (origin == kSeekBegin) {
        current->seeks.push_back(distance);
        current->position = distance;
      }
      *now = current->position;
      return true;
    };
    calls.flush = [](FileHandle) {
      ++current->flushes;
      return true;
    };
    calls.setTimes = [](FileHandle, std::uint64_t c, std::uint64_t a, std::uint64_t m) {
      current->times[0] = c;
      current->times[1] = a;
      current->times[2] = m;
      return true;
    };
    calls.close = [](FileHandle) { return !current->closeFails; };
    // Nothing is removed, so a created file that a test never closes can be dropped without
    // touching the disk.
    calls.remove = [](const char16_t*) { return true; };
    return calls;
  }
};
FakeSystem* FakeSystem::current = nullptr;

class DiskFileFaultTest : public DiskFileTest {
 protected:
  void SetUp() override {
    // The base part comes first: it attaches the sink and clears the exit code.
    DiskFileTest::SetUp();
    FakeSystem::current = &fake;
  }
  FakeSystem fake;
  // Must stay above scope, which is built from it, because members are initialised in the order of
  // their declaration.
  DiskFileCalls calls = FakeSystem::Calls();
  ScopedDiskFileCalls scope{calls};
};

// A failed read is tried once more with a smaller size, and only if the first size was above the
// limit: 20000 for a pipe, 32768 for a lock violation. A pipe read of 65536 thus becomes one of
// 20000, while one of exactly 20000 fails at once.
TEST_F(DiskFileFaultTest, FailedReadIsRetriedSmallerOnlyWhereTheRulesSay) {
  struct Case {
    const char* what;
    bool pipe;
    bool lock;
    std::uint32_t size;
    int failures;
    // The sizes the system must be asked for, in order; a second entry means one retry.
    std::vector<std::uint32_t> sizes;
    std::int32_t result;
  };
  const Case cases[] = {
      {"pipe, large read", true, false, 65536, 1, {65536, 20000}, 20000},
      {"pipe, 20000 or less", true, false, 20000, 1, {20000}, 0},
      {"lock violation, large read", false, true, 65536, 1, {65536, 32768}, 32768},
      {"lock violation, 32768 or less", false, true, 32768, 1, {32768}, 0},
      {"lock violation twice", false, true, 65536, 2, {65536, 32768}, 0},
      {"other error", false, false, 65536, 1, {65536}, 0},
  };
  for (const Case& c : cases) {
    // Assigned in place, so the static pointer stays valid and no recorded size carries over from
    // the previous case.
    fake = FakeSystem();
    fake.pipe = c.pipe;
    fake.lockViolation = c.lock;
    fake.failReads = c.failures;
    Errors().RaiseExitCode(XC_SUCCESS);
    DiskFile file;
    file.Open(u"f");
    std::vector<char> buffer(c.size);
    EXPECT_EQ(file.Read(buffer.data(), c.size), c.result) << c.what;
    EXPECT_EQ(fake.readSizes, c.sizes) << c.what;
    // A retry that works leaves the exit code alone; only a read that ends with nothing raises it.
    EXPECT_EQ(Errors().ExitCode(), c.result == 0 ? XC_READ : XC_SUCCESS) << c.what;
  }
  EXPECT_TRUE(sink_.lines.empty()) << "a failed read of an open file shows nothing";
}

TEST_F(DiskFileFaultTest, AfterOneFailedReadEveryReadReturnsNothing) {
  fake.failReads = 1;
  DiskFile file;
  file.Open(u"f");
  char buffer[16];
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0) << "the medium recovered, but reading stays stopped";
  // One recorded size proves that the second Read never reached the system.
  EXPECT_EQ(fake.readSizes.size(), 1u);
  EXPECT_EQ(Errors().ExitCode(), XC_READ);
  file.Open(u"f");  // a new Open starts reading again
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 16);
}

// The first write fails after 30 of 100 bytes, so the file goes back from 1030 to 1000 and all 100
// are written again. The second fails with 0 written and needs no move; the third succeeds.
// Without the move, the 30 bytes would be in the file twice.
TEST_F(DiskFileFaultTest, RetriedWriteRewindsAPartialWriteAndRewritesAll) {
  sink_.answer = kBoxAnswerRetry;
  fake.partialWrites = {30, 0};  // a partial write, then one that wrote nothing
  DiskFile file;
  file.Create(u"out", 0x12);
  // Set by hand because the fake write does not advance the position.
  fake.position = 1030;  // where the partial write left the file
  EXPECT_TRUE(file.Write(std::string(100, 'x').data(), 100));
  // Each attempt carries the whole block, not the 70 bytes left over.
  EXPECT_EQ(fake.writeSizes, (std::vector<std::uint32_t>{100, 100, 100}));
  EXPECT_EQ(fake.seeks, (std::vector<std::int64_t>{1000})) << "only the partial write moves back";
  EXPECT_EQ(sink_.boxes.size(), 2u);
  EXPECT_EQ(Errors().ExitCode(), XC_SUCCESS);
  fake.writeSizes.clear();
  EXPECT_TRUE(file.Write(nullptr, 0));
  EXPECT_TRUE(fake.writeSizes.empty()) << "size 0 makes no call";
}

// Cancel ends the write after one question: the line is printed and the code thrown, so Write does
// not return to its caller with a failure.
TEST_F(DiskFileFaultTest, CancelledWriteReportsAndThrowsWrite) {
  sink_.answer = kBoxAnswerCancel;
  fake.partialWrites = {0};
  DiskFile file;
  file.Create(u"out", 0x12);
  try {
    file.Write("abc", 3);
    FAIL() << "no throw";
  } catch (QRX_EXIT code) {
    EXPECT_EQ(code, XC_WRITE);
  }
  EXPECT_EQ(sink_.boxes.size(), 1u);
  EXPECT_TRUE(HasLine(u"Write error in the file out"));
}

// The handle counts as gone even though closing failed. The failure shows in the result, the exit
// code and a line, but not as an exception, which would end the program if it left a destructor.
TEST_F(DiskFileFaultTest, FailedCloseIsReportedFatalWithoutThrowing) {
  fake.closeFails = true;
  DiskFile file;
  file.Open(u"f");
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Errors().ExitCode(), XC_FATAL);
  EXPECT_TRUE(HasLine(u"File close error"));
}

TEST_F(DiskFileFaultTest, TimesAreTicksAndOnlyReadableCreatedFilesAreFlushed) {
  DiskFile output;
  output.Create(u"out", 0x12);
  // The arguments are modified, created and accessed in nanoseconds, while the system call takes
  // created, accessed and modified in ticks: 1234567800 becomes 12345678, 500 becomes 5, and a
  // missing time stays 0.
  output.SetFileTimes(1234567800, 0, 500);
  EXPECT_EQ(fake.flushes, 0);
  EXPECT_EQ(fake.times[0], 0u);
  EXPECT_EQ(fake.times[1], 5u);
  EXPECT_EQ(fake.times[2], 12345678u);
  output.Close();

  DiskFile probe;
  // This mode differs from the 0x12 above in giving read access, and that is what brings the
  // flush.
  probe.Create(u"probe", 0x11);
  probe.SetFileTimes(0);
  EXPECT_EQ(fake.flushes, 1) << "no times given, but a file with read access is still flushed";
  DiskFile opened;
  opened.Open(u"f");
  opened.SetFileTimes(0);
  // Still 1: a file that was opened and not created is not flushed.
  EXPECT_EQ(fake.flushes, 1);
}

}  // namespace
}  // namespace qrx
