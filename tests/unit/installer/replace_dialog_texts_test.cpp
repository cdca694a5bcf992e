// What REPLACEFILEDLG shows for an existing file, an existing folder and a
// name that cannot be looked up, in the native English texts and UTC.
#include "installer/replace_dialog_texts.h"

#include <sys/stat.h>
#include <fcntl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "installer/locale_texts.h"
#include "engine_test_support.h"

namespace qrx {
namespace {

using namespace test;

constexpr std::uint64_t kNanoseconds = 1000000000;
// Engine times count from 1601, so this is added to Unix seconds before they are scaled to
// nanoseconds.
constexpr std::uint64_t kSecondsTo1970 = 11644473600;
constexpr std::int64_t kUnixMorning = 1614834367;  // 2021-03-04 05:06:07 UTC
// The product is about 1.33e19, which fits an unsigned 64-bit value but not a signed one.
constexpr std::uint64_t kEveningTime = (1625159580 + kSecondsTo1970) * kNanoseconds;  // 2021-07-01 17:13:00 UTC

// The names under test are relative, so each test works inside its own temporary folder as the
// current directory.
class ReplaceTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    // Must be read before the change of directory, since TearDown returns to it.
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
    WriteAll("sub/app.dat", "");
    // Grows the empty file to the wanted size without the test having to write that much content.
    fs::resize_file("sub/app.dat", 1234567);
    fs::create_directories("sub/folder");
    // The first entry leaves the access time alone and the second sets the modification time. This
    // comes after resize_file, which would otherwise set that time to now.
    const timespec times[2] = {{0, UTIME_OMIT}, {kUnixMorning, 0}};
    utimensat(AT_FDCWD, "sub/app.dat", times, 0);
    utimensat(AT_FDCWD, "sub/folder", times, 0);
  }
  void TearDown() override {
    // Leaves the temporary folder before dir_ is destroyed, which happens after TearDown.
    fs::current_path(previous_);
    unsetenv("TZ");
    tzset();
  }
  TempDir dir_;
  fs::path previous_;
  ScopedLocaleTextCalls locale_{SystemLocaleTextCalls()};
};

TEST_F(ReplaceTexts, ExistingFileAndTheNewOneSideBySide) {
  const ReplaceDialogTexts t = BuildReplaceDialogTexts(u"sub/app.dat", 2048, kEveningTime);
  EXPECT_EQ(t.name, u"sub\\app.dat");  // the slash shown as a backslash
  EXPECT_TRUE(t.existingFound);
  EXPECT_EQ(t.existingSize, u"1,234,567 bytes");
  EXPECT_EQ(t.existingTime, u"modified on 3/4/2021 5:06 AM");
  EXPECT_EQ(t.newSize, u"2,048 bytes");
  EXPECT_EQ(t.newTime, u"modified on 7/1/2021 5:13 PM");
}

// A time of 0 means unknown: the time text is empty, but the label in front of it remains.
TEST_F(ReplaceTexts, UnknownNewTimeLeavesTheLabelAndItsSpace) {
  const ReplaceDialogTexts t = BuildReplaceDialogTexts(u"sub\\app.dat", 0, 0);
  EXPECT_EQ(t.newTime, u"modified on ");
  EXPECT_EQ(t.newSize, u"0 bytes");  // an existing file: the new size is shown even when 0
}

// With a folder in the way, a new size of 0 gives no text, while 5 gives "5 bytes".
TEST_F(ReplaceTexts, ExistingFolderHasNoSizeAndAnEmptyNewFileNone) {
  const ReplaceDialogTexts empty = BuildReplaceDialogTexts(u"sub\\folder", 0, kEveningTime);
  EXPECT_TRUE(empty.existingFound);
  EXPECT_EQ(empty.existingSize, u"");
  EXPECT_EQ(empty.existingTime, u"modified on 3/4/2021 5:06 AM");
  EXPECT_EQ(empty.newSize, u"");
  EXPECT_EQ(empty.newTime, u"modified on 7/1/2021 5:13 PM");
  const ReplaceDialogTexts sized = BuildReplaceDialogTexts(u"sub\\folder", 5, kEveningTime);
  EXPECT_EQ(sized.existingSize, u"");
  EXPECT_EQ(sized.newSize, u"5 bytes");
}

// The new file's size and time are held back too, although both were passed in. Joining the four
// texts lets one comparison show that each is empty.
TEST_F(ReplaceTexts, NameThatCannotBeLookedUpShowsOnlyTheName) {
  const ReplaceDialogTexts t = BuildReplaceDialogTexts(u"sub/gone/x.txt", 10, kEveningTime);
  EXPECT_EQ(t.name, u"sub\\gone\\x.txt");
  EXPECT_FALSE(t.existingFound);
  EXPECT_EQ(t.existingSize + t.existingTime + t.newSize + t.newTime, u"");
}

}  // namespace
}  // namespace qrx
