// DiskFile, the lookups and the name operations against the real Win32 calls.
#include "foundation/disk_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recording_sink.h"
#include "foundation/dir_lister.h"
#include "foundation/error_tracker.h"
#include "foundation/file_attributes.h"
#include "foundation/file_time.h"
#include "foundation/look_up_entry.h"
#include "foundation/path_long.h"
#include "foundation/path_system.h"

namespace qrx {
namespace {

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A fresh folder under the temporary folder per test, a recording sink (the
// default one would open real message boxes) and a clean exit code.
class Win32FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = reinterpret_cast<const char16_t*>(temp);
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    folder_ += u"qrx_" + std::u16string(test.begin(), test.end()) + u"_" +
               std::u16string(1, static_cast<char16_t>(u'a' + GetCurrentProcessId() % 26));
    RemoveTree(folder_);
    ASSERT_EQ(CreateFolder(folder_, false, 0), kFolderCreated);
    Errors().SetSink(&sink_);
    Errors().RaiseExitCode(XC_SUCCESS);
  }
  void TearDown() override {
    Errors().SetSink(nullptr);
    Errors().RaiseExitCode(XC_SUCCESS);
    RemoveTree(folder_);
  }
  std::u16string Name(const std::u16string& leaf) const { return folder_ + u"\\" + leaf; }

  // Removes a tree through our own calls (long names and trailing dots included).
  static void RemoveTree(const std::u16string& path) {
    DirLister lister;
    lister.SetPattern(path + u"\\*");
    DirEntryInfo info;
    while (lister.Next(info)) {
      SetAttributes(info.name, 0);
      if (info.is_directory) {
        RemoveTree(info.name);
      } else {
        DeleteOutputFile(info.name);
      }
    }
    SetAttributes(path, 0);
    RemoveFolder(path);
  }

  static void WriteFileText(const std::u16string& name, const std::string& text) {
    DiskFile file;
    ASSERT_TRUE(file.Create(name, 0x12));
    file.Write(text.data(), text.size());
    ASSERT_TRUE(file.Close());
  }

  static std::string ReadFileText(const std::u16string& name) {
    DiskFile file;
    if (!file.Open(name)) return "<cannot open>";
    std::string text(static_cast<std::size_t>(file.Length()), '\0');
    text.resize(file.Read(text.data(), static_cast<std::uint32_t>(text.size())));
    return text;
  }

  // The names of the folder's entries, as FindFirstFileW spells them.
  std::vector<std::u16string> Listing() const {
    DirLister lister;
    lister.SetPattern(Name(u"*"));
    std::vector<std::u16string> names;
    DirEntryInfo info;
    while (lister.Next(info)) names.push_back(info.name.substr(folder_.size() + 1));
    return names;
  }

  std::u16string folder_;
  test::RecordingSink sink_;
};

TEST_F(Win32FileTest, LongNamesOver300Characters) {
  std::u16string path = folder_;
  for (int level = 0; level < 6; ++level) {
    path += u"\\" + std::u16string(60, static_cast<char16_t>(u'a' + level));
    ASSERT_EQ(CreateFolder(path, false, 0), kFolderCreated);
  }
  std::u16string file = path + u"\\long file.txt";
  ASSERT_GT(file.size(), 300u);
  WriteFileText(file, "deep");
  EXPECT_EQ(ReadFileText(file), "deep");

  DirEntryInfo info;
  ASSERT_TRUE(LookUpEntry(file, info));
  EXPECT_EQ(info.name, file) << "the name keeps the folder as given, not the long form";
  EXPECT_EQ(info.size, 4u);
  DirLister lister;
  lister.SetPattern(path + u"\\*.txt");
  ASSERT_TRUE(lister.Next(info));
  EXPECT_EQ(info.name, file);
  EXPECT_FALSE(lister.Next(info));
  EXPECT_FALSE(info.find_error);

  EXPECT_TRUE(SetPathTimes(file, 130000000000000000ull * 100));
  EXPECT_TRUE(DeleteOutputFile(file));
  EXPECT_EQ(FileAttributesOf(file), kInvalidFileAttributes);
}

// The system counts a name's length in 16-bit bytes: a long-path form of more
// than 32,767 units would wrap around to a prefix of itself, which for these
// names lies beside the test's folder. Every name call refuses such a name
// with ERROR_FILENAME_EXCED_RANGE before reaching the system.
TEST_F(Win32FileTest, NameTooLongForTheSystemNeverReachesIt) {
  std::u16string parent = folder_.substr(0, folder_.find_last_of(u'\\'));
  auto named = [&](std::size_t longForm) {  // folder_ \ x..., with a long-path form of that length
    return folder_ + u"\\" + std::u16string(longForm - 4 - folder_.size() - 1, u'x');
  };
  const std::vector<std::u16string> before = [&] {
    std::vector<std::u16string> names;
    DirLister lister;
    lister.SetPattern(parent + u"\\*");
    for (DirEntryInfo info; lister.Next(info);) names.push_back(info.name);
    return names;
  }();
  // One unit too long, and long enough to wrap to the folder's own name less
  // its last units, which names a sibling of it.
  for (std::size_t length : {kMaxSystemPathLength + 1, std::size_t{32768} + 4 + folder_.size() - 2}) {
    const std::u16string name = named(length);
    DiskFile file;
    EXPECT_FALSE(file.Create(name, kCreateWriteOnly));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_NE(CreateFolder(name, false, 0), kFolderCreated);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_EQ(FileAttributesOf(name), kInvalidFileAttributes);
    DirEntryInfo info;
    EXPECT_FALSE(LookUpEntry(name, info));
    EXPECT_FALSE(SetAttributes(name, 0));
    EXPECT_FALSE(DeleteOutputFile(name));
  }
  std::vector<std::u16string> after;
  DirLister lister;
  lister.SetPattern(parent + u"\\*");
  for (DirEntryInfo info; lister.Next(info);) after.push_back(info.name);
  EXPECT_EQ(after, before);
  // The longest form reaches the system, which has its own answer.
  DiskFile file;
  EXPECT_FALSE(file.Create(named(kMaxSystemPathLength), kCreateWriteOnly));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
}

TEST_F(Win32FileTest, TrailingDotAndSpaceAreKept) {
  for (const std::u16string leaf : {u"dot.", u"space "}) {
    WriteFileText(Name(leaf), "kept");
    // The plain call strips the last character, so only the long form reaches the name.
    EXPECT_EQ(GetFileAttributesW(W(Name(leaf))), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(FileAttributesOf(Name(leaf)), kInvalidFileAttributes);
    EXPECT_EQ(ReadFileText(Name(leaf)), "kept") << "Open falls back to the long form";
  }
  // A relative name reaches its long form through the current directory.
  std::u16string before;
  ASSERT_TRUE(CurrentDirectory(before));
  ASSERT_TRUE(ChangeDirectory(folder_));
  WriteFileText(u"relative.", "r");
  ChangeDirectory(before);
  ASSERT_EQ(CreateFolder(Name(u"folder."), false, 0), kFolderCreated);
  EXPECT_EQ(CreateFolder(Name(u"folder."), false, 0), kFolderFailed);
  std::vector<std::u16string> names = Listing();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"dot.", u"folder.", u"relative.", u"space "}));
  {
    DiskFile dropped;
    ASSERT_TRUE(dropped.Create(Name(u"dropped."), 0x11));
  }
  EXPECT_EQ(FileAttributesOf(Name(u"dropped.")), kInvalidFileAttributes) << "delete-on-destroy uses the long form";
}

// The plain form of "name." is "name": a call on it would reach a different
// file. Only Open may look at the plain form first; nothing that changes or
// judges a name may touch the file without the dot.
TEST_F(Win32FileTest, NameEndingInADotNeverReachesTheNameWithoutIt) {
  WriteFileText(Name(u"victim"), "keep");
  for (const std::u16string leaf : {u"victim.", u"victim "}) {
    {
      DiskFile dropped;
      ASSERT_TRUE(dropped.Create(Name(leaf), 0x12));
    }
    EXPECT_EQ(ReadFileText(Name(u"victim")), "keep") << "delete-on-destroy of \"" << std::string(leaf.begin(), leaf.end()) << "\"";
    EXPECT_EQ(FileAttributesOf(Name(leaf)), kInvalidFileAttributes);
    DirEntryInfo info;
    EXPECT_FALSE(LookUpEntry(Name(leaf), info));
    EXPECT_FALSE(DeleteOutputFile(Name(leaf)));
    EXPECT_FALSE(SetAttributes(Name(leaf), kAttributeReadOnly));
    EXPECT_EQ(FileAttributesOf(Name(u"victim")) & kAttributeReadOnly, 0u);
    EXPECT_EQ(ReadFileText(Name(u"victim")), "keep");
  }
  ASSERT_EQ(CreateFolder(Name(u"folder"), false, 0), kFolderCreated);
  EXPECT_FALSE(RemoveFolder(Name(u"folder.")));
  EXPECT_NE(FileAttributesOf(Name(u"folder")), kInvalidFileAttributes);
  EXPECT_NE(FileAttributesOf(Name(u"folder\\.")), kInvalidFileAttributes) << "a trailing \\. still names the folder";
  // Open may still find the plain name first.
  DiskFile reader;
  EXPECT_TRUE(reader.Open(Name(u"victim.")));
  // A name given in long-path form already is used as it stands.
  const std::u16string given = u"\\\\?\\" + Name(u"given.");
  {
    DiskFile file;
    ASSERT_TRUE(file.Create(given, 0x12));
    EXPECT_NE(FileAttributesOf(given), kInvalidFileAttributes);
    DirEntryInfo found;
    EXPECT_TRUE(LookUpEntry(given, found));
  }
  EXPECT_EQ(FileAttributesOf(given), kInvalidFileAttributes);
  ASSERT_EQ(CreateFolder(given, false, 0), kFolderCreated);
  EXPECT_TRUE(RemoveFolder(given));
}

// A lookup that finds nothing under the plain name skips the long-path retry
// only where both forms name the same entry: a folder whose name ends in a dot
// is not reached by the plain form of a name inside it.
TEST_F(Win32FileTest, LookupsReachNamesInsideAFolderEndingInADot) {
  ASSERT_EQ(CreateFolder(Name(u"folder."), false, 0), kFolderCreated);
  WriteFileText(Name(u"folder.\\inner.txt"), "inside");
  EXPECT_NE(FileAttributesOf(Name(u"folder.\\inner.txt")), kInvalidFileAttributes);
  DirEntryInfo info;
  EXPECT_TRUE(LookUpEntry(Name(u"folder.\\inner.txt"), info));
  EXPECT_EQ(info.size, 6u);
  EXPECT_FALSE(LookUpEntry(Name(u"folder.\\missing.txt"), info));
  EXPECT_FALSE(info.find_error) << "a missing name is no error";
  EXPECT_FALSE(LookUpEntry(Name(u"no folder\\missing.txt"), info));
  EXPECT_FALSE(info.find_error);
}

TEST_F(Win32FileTest, DeleteOnDestroyOnlyForUnclosedCreatedFiles) {
  {
    DiskFile probe;
    ASSERT_TRUE(probe.Create(Name(u"probe.tmp"), 0x11));
    EXPECT_NE(FileAttributesOf(Name(u"probe.tmp")), kInvalidFileAttributes);
    DiskFile kept;
    ASSERT_TRUE(kept.Create(Name(u"kept.bin"), 0x12));
    kept.Write("k", 1);
    kept.Close();
  }
  EXPECT_EQ(FileAttributesOf(Name(u"probe.tmp")), kInvalidFileAttributes);
  EXPECT_EQ(ReadFileText(Name(u"kept.bin")), "k");
}

// Wine running as root lets a read-only file be replaced, so only what holds on
// both is checked here: the attribute is seen, and setting times keeps it.
TEST_F(Win32FileTest, ReadOnlyFileKeepsItsAttributeWhenItsTimesAreSet) {
  WriteFileText(Name(u"ro.txt"), "old");
  ASSERT_TRUE(SetAttributes(Name(u"ro.txt"), kAttributeReadOnly));
  DirEntryInfo info;
  ASSERT_TRUE(LookUpEntry(Name(u"ro.txt"), info));
  EXPECT_TRUE(info.attributes & kAttributeReadOnly);
  EXPECT_EQ(ReadFileText(Name(u"ro.txt")), "old");
  const std::uint64_t when = 125000000000000000ull * 100;
  EXPECT_TRUE(SetPathTimes(Name(u"ro.txt"), when));
  ASSERT_TRUE(LookUpEntry(Name(u"ro.txt"), info));
  EXPECT_EQ(info.modified, when);
  EXPECT_TRUE(info.attributes & kAttributeReadOnly) << "the attribute is restored";
}

TEST_F(Win32FileTest, MissingFileVersusUnreachableOne) {
  DiskFile file;
  EXPECT_FALSE(file.Open(Name(u"missing.txt")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  WriteFileText(Name(u"held.txt"), "x");
  HANDLE holder = CreateFileW(W(Name(u"held.txt")), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                              nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(file.Open(Name(u"held.txt")));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(holder);
  EXPECT_TRUE(sink_.lines.empty()) << "Open reports nothing; its caller does";

  DirEntryInfo info;
  EXPECT_FALSE(LookUpEntry(Name(u"missing.txt"), info));
  EXPECT_FALSE(info.find_error);
  EXPECT_FALSE(LookUpEntry(Name(u"no folder\\missing.txt"), info));
  EXPECT_FALSE(info.find_error);
  // Wine answers every unreachable name tried here (bad characters, a missing
  // server, an over-long component, a link loop) with "not found"; the
  // classification of a real error is checked natively with a link loop.
}

TEST_F(Win32FileTest, TimesRoundTripToTheTick) {
  const std::uint64_t modified = 132123456789012345ull * 100;
  const std::uint64_t created = 131987654321098765ull * 100;
  const std::uint64_t accessed = 132222222222222221ull * 100;
  {
    DiskFile file;
    ASSERT_TRUE(file.Create(Name(u"timed.bin"), 0x12));
    file.Write("t", 1);
    EXPECT_TRUE(file.SetFileTimes(modified, created, accessed));
    EXPECT_TRUE(file.SetFileTimes(0));  // no times: nothing changes
    ASSERT_TRUE(file.Close());
  }
  DirEntryInfo info;
  ASSERT_TRUE(LookUpEntry(Name(u"timed.bin"), info));
  EXPECT_EQ(info.modified, modified);
  (void)created;  // Wine keeps no creation time on this file system; the order of the arguments is checked natively
  EXPECT_EQ(info.accessed, accessed);
  EXPECT_EQ(info.modified_raw, modified / 100);

  // A folder's times.
  ASSERT_EQ(CreateFolder(Name(u"sub"), true, kAttributeReadOnly), kFolderCreated);
  std::uint32_t attributes = FileAttributesOf(Name(u"sub"));
  EXPECT_TRUE(SetPathTimes(Name(u"sub"), modified));
  ASSERT_TRUE(LookUpEntry(Name(u"sub"), info));
  EXPECT_EQ(info.modified, modified);
  EXPECT_TRUE(info.is_directory);
  EXPECT_EQ(info.attributes, attributes);
}

TEST_F(Win32FileTest, SeekLengthAndTruncate) {
  WriteFileText(Name(u"s.bin"), "0123456789ABCDEFGHIJ");
  DiskFile file;
  ASSERT_TRUE(file.Open(Name(u"s.bin")));
  file.Seek(7, kSeekBegin);
  EXPECT_EQ(file.Length(), 20);
  EXPECT_EQ(file.Tell(), 7);
  file.Seek(-10, kSeekEnd);
  char buffer[4] = {};
  EXPECT_EQ(file.Read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "ABC");
  EXPECT_THROW(file.Seek(-10, kSeekBegin), QRX_EXIT);
  EXPECT_EQ(Errors().ExitCode(), XC_FATAL);
  file.Close();

  DiskFile output;
  ASSERT_TRUE(output.Create(Name(u"t.bin"), 0x12));
  output.Write("abcdef", 6);
  output.Seek(2, kSeekBegin);
  EXPECT_TRUE(output.Truncate());
  output.Close();
  EXPECT_EQ(ReadFileText(Name(u"t.bin")), "ab");
}

TEST_F(Win32FileTest, PipeIsReadUntilItBreaks) {
  std::u16string pipeName = u"\\\\.\\pipe\\qrx_disk_file_test_" + std::u16string(1, u'a' + GetCurrentProcessId() % 26);
  HANDLE server = CreateNamedPipeW(W(pipeName), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                   0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  DiskFile file;
  ASSERT_TRUE(file.Open(pipeName));
  ConnectNamedPipe(server, nullptr);  // the client is already connected
  std::string sent(30000, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(server, sent.data(), static_cast<DWORD>(sent.size()), &written, nullptr));
  std::string received;
  std::vector<char> buffer(65536);
  while (received.size() < sent.size()) {
    std::int32_t count = file.Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    ASSERT_GT(count, 0);
    received.append(buffer.data(), count);
  }
  EXPECT_EQ(received, sent);
  EXPECT_EQ(Errors().ExitCode(), XC_SUCCESS);
  CloseHandle(server);
  // A broken pipe is a failed read: reading stops with XC_READ and no line.
  EXPECT_EQ(file.Read(buffer.data(), 65536), 0);
  EXPECT_EQ(Errors().ExitCode(), XC_READ);
  EXPECT_TRUE(sink_.lines.empty());
}

TEST_F(Win32FileTest, LockedRegionIsReadInSmallerPieces) {
  std::string data(70000, 'L');
  WriteFileText(Name(u"locked.bin"), data);
  HANDLE holder = CreateFileW(W(Name(u"locked.bin")), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(LockFile(holder, 32768, 0, 40000, 0));
  DiskFile file;
  ASSERT_TRUE(file.Open(Name(u"locked.bin"), kOpenShared));
  std::vector<char> buffer(65536);
  std::int32_t count = file.Read(buffer.data(), 65536);
  if (count == 65536) {
    UnlockFile(holder, 32768, 0, 40000, 0);
    CloseHandle(holder);
    GTEST_SKIP() << "this system does not enforce byte-range locks on reads";
  }
  EXPECT_EQ(count, 32768) << "the unlocked first half comes through the smaller retry";
  EXPECT_EQ(Errors().ExitCode(), XC_SUCCESS);
  EXPECT_EQ(file.Read(buffer.data(), 65536), 0) << "the locked part cannot be read at all";
  EXPECT_EQ(Errors().ExitCode(), XC_READ);
  UnlockFile(holder, 32768, 0, 40000, 0);
  CloseHandle(holder);
}

TEST_F(Win32FileTest, FailedWriteAsksAndCancelThrowsWrite) {
  std::u16string pipeName = u"\\\\.\\pipe\\qrx_write_test_" + std::u16string(1, u'a' + GetCurrentProcessId() % 26);
  HANDLE server = CreateNamedPipeW(W(pipeName), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0,
                                   nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  DiskFile file;
  if (!file.Create(pipeName, 0x12)) {
    CloseHandle(server);
    GTEST_SKIP() << "this system cannot create a pipe client with CREATE_ALWAYS";
  }
  CloseHandle(server);  // the reader goes away: every write fails now
  sink_.answer = kBoxAnswerCancel;
  try {
    file.Write("data", 4);
    ADD_FAILURE() << "no throw";
  } catch (QRX_EXIT code) {
    EXPECT_EQ(code, XC_WRITE);
  }
  ASSERT_EQ(sink_.boxes.size(), 1u);
  EXPECT_EQ(sink_.boxes[0].text.rfind(u"Write error in the file " + pipeName, 0), 0u);
  EXPECT_EQ(sink_.boxes[0].style, kBoxRetryCancelWarning);
  EXPECT_EQ(Errors().ExitCode(), XC_WRITE);
  file.Close();
}

}  // namespace
}  // namespace qrx
