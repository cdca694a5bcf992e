/*
 * Checks folder listing, single-name look-up, attribute and time calls, and the conversion of
 * local time, against real files rather than a fake system. The fixture builds a small scratch
 * folder for each test, and the tests reach it through names written with backslashes. Most tests
 * change the folder by one call and read the result back through another, such as SetPathTimes
 * followed by LookUpEntry, so a fault in either shows up. The time conversion tests need no
 * folder, but they change the TZ variable of the whole process and must put it back.
 */
#include "foundation/dir_lister.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "foundation/disk_file.h"
#include "foundation/file_attributes.h"
#include "foundation/file_time.h"
#include "foundation/look_up_entry.h"

namespace qrx {
namespace {

namespace fs = std::filesystem;

// Widens byte by byte without decoding, so it is right for ASCII only; a temporary folder with
// other characters in its path would give a wrong name.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

class DirListerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs out of each other's folder; a leftover with
    // the same name is removed first.
    folder_ = fs::temp_directory_path() / ("qrx_dir_lister_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "sub");
    // Each file holds its own name as content, so its size is the length of its name: a.txt has 5
    // bytes.
    for (const char* name : {"a.txt", "B.TXT", "c.dat", "noext"}) std::ofstream(folder_ / name) << name;
  }
  void TearDown() override {
    // The owner's rights are put back first, because a folder without them could not be emptied.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }
  // The folder in the Windows spelling the callers use.
  std::u16string Name(const std::string& leaf) const { return Wide(folder_.string()) + u"\\" + Wide(leaf); }

  // Collects the leaf names a mask gives. A set is used because the order of entries in a folder
  // is not fixed.
  std::set<std::u16string> List(const std::string& mask, bool* sawError = nullptr) {
    DirLister lister;
    lister.SetPattern(Name(mask));
    std::set<std::u16string> names;
    DirEntryInfo info;
    while (lister.Next(info)) {
      EXPECT_EQ(info.name.rfind(Name(""), 0), 0u) << "every name starts with the pattern's folder";
      names.insert(info.name.substr(Name("").size()));
    }
    // Copied before the extra Next below, so it tells how the listing itself ended.
    if (sawError != nullptr) *sawError = info.find_error;
    EXPECT_FALSE(lister.Next(info)) << "stays at the end";
    return names;
  }

  fs::path folder_;
};

TEST_F(DirListerTest, MasksMatchLikeWindowsAndSkipDotEntries) {
  using Names = std::set<std::u16string>;
  // Starts as true so that the later check proves List stored false.
  bool sawError = true;
  EXPECT_EQ(List("*", &sawError), (Names{u"a.txt", u"B.TXT", u"c.dat", u"noext", u"sub"}));
  EXPECT_FALSE(sawError) << "the end of the folder is no error";
  // As on Windows, *.* also takes names without a dot, here noext and sub.
  EXPECT_EQ(List("*.*"), (Names{u"a.txt", u"B.TXT", u"c.dat", u"noext", u"sub"}));
  // B.TXT shows that matching ignores case.
  EXPECT_EQ(List("*.txt"), (Names{u"a.txt", u"B.TXT"}));
  EXPECT_EQ(List("?.dat"), (Names{u"c.dat"}));
  EXPECT_EQ(List("*.none"), Names{});
}

TEST_F(DirListerTest, EntriesCarryTypeSizeAndTimes) {
  DirLister lister;
  lister.SetPattern(Name("*"));
  DirEntryInfo info;
  int seen = 0;
  while (lister.Next(info)) {
    ++seen;
    bool isSub = info.name == Name("sub");
    EXPECT_EQ(info.is_directory, isSub) << std::string(info.name.begin(), info.name.end());
    if (!isSub) {
      EXPECT_EQ(info.size, fs::file_size(folder_ / fs::path(info.name.substr(Name("").size()))));
    }
    // The raw value counts 100-nanosecond ticks and the other one nanoseconds, hence the factor of
    // 100.
    EXPECT_EQ(info.modified, info.modified_raw * 100);
    EXPECT_NE(info.modified, 0u);
  }
  EXPECT_EQ(seen, 5);
}

TEST_F(DirListerTest, EmptyPatternGivesNothing) {
  DirLister lister;
  DirEntryInfo info;
  // A lister that never got a pattern must behave like one with an empty pattern: it ends at once
  // and reports no error.
  EXPECT_FALSE(lister.Next(info));
  lister.SetPattern(u"");
  EXPECT_FALSE(lister.Next(info));
  EXPECT_FALSE(info.find_error);
}

// A caller can only tell "not there" from "could not look" by find_error, since LookUpEntry
// returns false for both.
TEST_F(DirListerTest, LookUpTellsMissingFromUnreachable) {
  DirEntryInfo info;
  EXPECT_TRUE(LookUpEntry(Name("a.txt"), info));
  EXPECT_EQ(info.name, Name("a.txt"));
  EXPECT_EQ(info.size, 5u);
  EXPECT_FALSE(info.is_directory);
  EXPECT_TRUE(LookUpEntry(Name("sub"), info));
  EXPECT_TRUE(info.is_directory);

  EXPECT_FALSE(LookUpEntry(Name("missing"), info));
  EXPECT_FALSE(info.find_error);
  EXPECT_FALSE(LookUpEntry(Name("nofolder\\x"), info));
  EXPECT_FALSE(info.find_error) << "a missing folder is a plain absence";
  EXPECT_FALSE(LookUpEntry(Name("a.txt\\x"), info));
  EXPECT_FALSE(info.find_error) << "a file used as a folder is a plain absence";

  // Set by hand so that the check below proves the look-up clears an old value.
  info.find_error = true;
  EXPECT_FALSE(LookUpEntry(Name("*.txt"), info)) << "wildcards are refused";
  EXPECT_FALSE(info.find_error);

  // A link loop cannot be looked at: that is an error, not an absence.
  fs::create_symlink(folder_ / "loop", folder_ / "loop");
  // The name x below the link forces the system to follow it, and a link to itself can never be
  // resolved.
  EXPECT_FALSE(LookUpEntry(Name("loop\\x"), info));
  EXPECT_TRUE(info.find_error);
}

TEST_F(DirListerTest, LinksAreReparsePoints) {
  fs::create_symlink(folder_ / "sub", folder_ / "link");
  DirEntryInfo info;
  ASSERT_TRUE(LookUpEntry(Name("link"), info));
  EXPECT_TRUE(info.is_reparse_point);
  // A link to a folder carries both marks, so code that walks down folders has to test for the
  // link as well.
  EXPECT_TRUE(info.is_directory);
}

TEST_F(DirListerTest, FolderAttributeAndTimeOperations) {
  EXPECT_EQ(CreateFolder(Name("new"), false, 0), kFolderCreated);
  EXPECT_EQ(CreateFolder(Name("new"), false, 0), kFolderFailed) << "an existing folder fails";
  // A missing parent has its own result, apart from the general failure for a folder that exists.
  EXPECT_EQ(CreateFolder(Name("none\\x"), false, 0), kFolderPathNotFound);
  EXPECT_EQ(FileAttributesOf(Name("new")) & kAttributeDirectory, kAttributeDirectory);
  EXPECT_EQ(FileAttributesOf(Name("missing")), kInvalidFileAttributes);

  ASSERT_TRUE(SetAttributes(Name("a.txt"), kAttributeReadOnly));
  EXPECT_EQ(FileAttributesOf(Name("a.txt")) & kAttributeReadOnly, kAttributeReadOnly);
  // 2001-02-03 04:05:06.7 UTC, kept to the 100-nanosecond tick.
  const std::uint64_t when = 126255195067000000ull * 100 + 1234500;
  // The file is still read-only here, so setting times must work without write permission.
  EXPECT_TRUE(SetPathTimes(Name("a.txt"), when));
  DirEntryInfo info;
  ASSERT_TRUE(LookUpEntry(Name("a.txt"), info));
  // The division drops anything below a tick. This value has nothing there (1234500 ns are 12345
  // ticks), so it must come back whole.
  EXPECT_EQ(info.modified, when / 100 * 100);
  EXPECT_TRUE(info.attributes & kAttributeReadOnly) << "read-only stays";
  ASSERT_TRUE(SetAttributes(Name("a.txt"), 0));
  EXPECT_EQ(FileAttributesOf(Name("a.txt")) & kAttributeReadOnly, 0u);

  EXPECT_TRUE(DeleteOutputFile(Name("a.txt")));
  EXPECT_FALSE(DeleteOutputFile(Name("a.txt")));
  EXPECT_TRUE(RemoveFolder(Name("new")));
  EXPECT_FALSE(fs::exists(folder_ / "new"));
}

TEST_F(DirListerTest, OpenFileTimesRoundTrip) {
  // Both times carry a fraction of a second down to the last tick, .1234567 and .7654321, so any
  // rounding on the way shows. The 0 passed between them stands for a creation time that is not
  // given.
  const std::uint64_t modified = 132000000001234567ull * 100;
  const std::uint64_t accessed = 131000000007654321ull * 100;
  {
    DiskFile file;
    ASSERT_TRUE(file.Create(Name("timed"), 0x12));
    file.Write("x", 1);
    EXPECT_TRUE(file.SetFileTimes(modified, 0, accessed));
    file.Close();
  }
  DirEntryInfo info;
  ASSERT_TRUE(LookUpEntry(Name("timed"), info));
  EXPECT_EQ(info.modified, modified);
  EXPECT_EQ(info.accessed, accessed);
}

// A byte that is not valid UTF-8 is listed as the lone surrogate 0xDC00 plus the byte, so 0xE9
// becomes 0xDCE9, and the way back restores the byte. The overlong slash must stay two such units
// and not turn into a separator.
TEST_F(DirListerTest, NamesThatAreNotUtf8CanBeReachedAgain) {
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  // Latin-1 bytes, a lone continuation byte, an overlong slash, and proper UTF-8.
  const std::string raw[] = {"caf\xe9", "x\x80y", "\xc0\xafz", "\xc3\xa9t\xc3\xa9"};
  for (const std::string& name : raw) std::ofstream(folder_ / name) << "r";
  DirLister lister;
  lister.SetPattern(Name("*"));
  DirEntryInfo info;
  std::set<std::u16string> names;
  while (lister.Next(info)) {
    names.insert(info.name.substr(Name("").size()));
    // Deletes while the listing is still running, so Next must cope with entries that vanish
    // behind it.
    EXPECT_TRUE(DeleteOutputFile(info.name)) << "the listed name reaches the file";
  }
  EXPECT_EQ(names, (std::set<std::u16string>{u"caf\xdce9", u"x\xdc80y", u"\xdcc0\xdcafz", u"\u00e9t\u00e9"}));
  EXPECT_TRUE(fs::is_empty(folder_));
}

// The value 0 means "no valid time". Month 0, 29 February in a common year, hour 24 and second 60
// are refused instead of being carried into the next unit.
TEST(LocalTimeToFileTime, RejectsInvalidFieldsAndRoundsOnSeconds) {
  EXPECT_EQ(LocalTimeToFileTime(1980, 0, 0, 0, 0, 0), 0u) << "the DOS value 0";
  EXPECT_EQ(LocalTimeToFileTime(2023, 2, 29, 0, 0, 0), 0u);
  EXPECT_EQ(LocalTimeToFileTime(2023, 1, 1, 24, 0, 0), 0u);
  EXPECT_EQ(LocalTimeToFileTime(2023, 1, 1, 0, 0, 60), 0u);
  std::uint64_t leap = LocalTimeToFileTime(2024, 2, 29, 12, 0, 0);
  EXPECT_NE(leap, 0u);
  EXPECT_EQ(leap % 1000000000ull, 0u);
  EXPECT_EQ(LocalTimeToFileTime(2024, 2, 29, 12, 0, 2) - leap, 2000000000ull);
}

// The same fields convert anew when the zone changes between two calls.
TEST(LocalTimeToFileTime, FollowsAChangeOfZone) {
  const char* before = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer; afterwards the pointer only tells whether TZ
  // was set at all.
  const std::string saved = before ? before : "";
  const std::uint64_t kHour = 3600ull * 1000000000ull;
  setenv("TZ", "UTC0", 1);
  const std::uint64_t utc = LocalTimeToFileTime(2021, 7, 1, 9, 30, 0);
  setenv("TZ", "EST5", 1);
  // EST5 lies five hours behind UTC, so 9:30 there is 14:30 UTC and the result is five hours
  // larger.
  EXPECT_EQ(LocalTimeToFileTime(2021, 7, 1, 9, 30, 0), utc + 5 * kHour);
  unsetenv("TZ");
  // The result does not matter: the call makes the unset zone the last one used before UTC
  // returns.
  LocalTimeToFileTime(2021, 7, 1, 9, 30, 0);
  setenv("TZ", "UTC0", 1);
  EXPECT_EQ(LocalTimeToFileTime(2021, 7, 1, 9, 30, 0), utc);
  if (before) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  // Makes the C library take up the restored zone for the tests that follow.
  tzset();
}

}  // namespace
}  // namespace qrx
