// Entry names that the system would read as another name, outside the
// destination. A full path too long for the system: it counts a path's length
// in a 16-bit number of bytes, so a longer one would wrap around to a prefix of
// itself. Such a name is refused before any call on it, as a file that cannot
// be created; one unit shorter, the name still reaches the system. And a name
// with a NUL, where the system stops reading it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "foundation/disk_file_calls.h"
#include "foundation/error_tracker.h"
#include "foundation/path_long.h"
#include "foundation/path_system.h"
#include "recording_sink.h"

namespace qrx {
namespace {

using namespace test;

// Every name DiskFile is asked to create, either way, passed on to the system.
std::vector<std::u16string> created;

FileHandle RecordingCreate(const char16_t* name, bool writeOnly, bool shareRead) {
  created.emplace_back(name);
  return SystemDiskFileCalls().create(name, writeOnly, shareRead);
}

FileHandle RecordingCreateNew(const char16_t* name, bool writeOnly, CreateNewFailure* failure) {
  created.emplace_back(name);
  return SystemDiskFileCalls().createNew(name, writeOnly, failure);
}

// A relative name of folders of 200 units whose long-path form below
// `folder` («\\?\» folder «\» name) has exactly `total` units.
std::string NameWithFullLength(const std::u16string& folder, std::size_t total) {
  std::size_t length = total - 4 - folder.size() - 1;
  std::string name;
  while (name.size() < length) {
    if (!name.empty()) name += '/';
    name += std::string(std::min<std::size_t>(200, length - name.size()), 'a');
  }
  if (name.back() == '/') name.back() = 'b';
  return name;
}

struct Outcome {
  std::size_t nameLength;  // of the output name
  std::uint32_t exitCode;
  std::vector<std::u16string> lines;
  std::vector<std::u16string> created;
  std::map<std::string, std::string> tree;
};

Outcome Extract(std::size_t total, bool folder) {
  TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  std::u16string current = U16(out.string());
  std::string name = NameWithFullLength(current, total);
  if (folder) name += '/';  // the separator is not part of the output name
  WriteAll(dir.path() / "a.zip", MiniZip({{name, folder ? "" : "data"}}));

  RecordingSink sink;
  Errors().SetSink(&sink);
  created.clear();
  DiskFileCalls calls = SystemDiskFileCalls();
  calls.create = RecordingCreate;
  if (calls.createNew != nullptr) calls.createNew = RecordingCreateNew;
  ScopedDiskFileCalls scope(calls);
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  Outcome outcome;
  outcome.nameLength = name.size() - (folder ? 1 : 0);
  outcome.exitCode = RunIn(out, dir.path() / "a.zip", options, callbacks);
  outcome.lines = sink.lines;
  outcome.created = created;
  outcome.tree = Snapshot(dir.path());
  Errors().SetSink(nullptr);
  return outcome;
}

bool HasLine(const Outcome& o, const std::u16string& start) {
  for (const auto& line : o.lines) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

TEST(OutputPathLength, OneUnitTooLongIsRefusedBeforeAnyCall) {
  for (bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "folder" : "file");
    const Outcome o = Extract(kMaxSystemPathLength + 1, folder);
    EXPECT_EQ(o.exitCode, static_cast<std::uint32_t>(XC_CREATE));
    EXPECT_TRUE(HasLine(o, u"Cannot create a")) << "reported as a file that cannot be created";
    EXPECT_TRUE(o.created.empty());
    // Not even the folders in front of it were made: only the archive and the
    // empty destination are there.
    EXPECT_EQ(o.tree.size(), 2u);
    EXPECT_EQ(o.tree.count("out"), 1u);
  }
}

TEST(OutputPathLength, TheLongestPathTheSystemTakesReachesIt) {
  const Outcome file = Extract(kMaxSystemPathLength, false);
  // Once, and again after making its folders (the exclusive creation first,
  // here, where the system refuses so long a name outright).
  ASSERT_GE(file.created.size(), 2u);
  for (const std::u16string& name : file.created) EXPECT_EQ(name.size(), file.nameLength);
  EXPECT_GT(file.tree.size(), 2u) << "its folders were made";
  const Outcome folder = Extract(kMaxSystemPathLength, true);
  EXPECT_FALSE(HasLine(folder, u"Cannot create a")) << "a folder goes to the system";
}

// A name nested thousands of folders deep would cost a folder call on the
// whole path before it at every level: beyond 1,000 levels it is refused at
// once, as a file that cannot be created, before any folder is made.
TEST(OutputPathDepth, DeepNamesAreRefusedBeforeTheFirstFolder) {
  TempDir dir;
  const fs::path out = dir.path() / "out";
  fs::create_directories(out);
  const std::string outText = out.string();
  const std::size_t base = static_cast<std::size_t>(std::count(outText.begin(), outText.end(), '/'));
  auto nested = [](std::size_t levels) {
    std::string name;
    for (std::size_t i = 0; i < levels; ++i) name += "d/";
    return name;
  };
  const std::size_t room = kMaxOutputPathLevels - base;  // levels below the destination
  struct Case { const char* what; std::string name; bool made; };
  const Case cases[] = {
      {"16,000 folders", nested(16000), false},
      {"a file 16,000 folders deep", nested(16000) + "x.txt", false},
      {"one level too deep", nested(room + 1), false},
      {"a file one level too deep", nested(room) + "x.txt", false},
      {"the deepest folder", nested(room), true},
      {"the deepest file", nested(room - 1) + "x.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    fs::create_directories(out);
    const bool file = c.name.back() != '/';
    WriteAll(dir.path() / "a.zip", MiniZip({{c.name, file ? "data" : ""}}));
    RecordingSink sink;
    Errors().SetSink(&sink);
    ExtractOptions options;
    ScriptedCallbacks callbacks;
    const std::uint32_t code = RunIn(out, dir.path() / "a.zip", options, callbacks);
    Errors().SetSink(nullptr);
    if (c.made) {
      EXPECT_EQ(code, 0u);
      EXPECT_TRUE(fs::exists(out / "d"));
    } else {
      EXPECT_EQ(code, static_cast<std::uint32_t>(XC_CREATE));
      ASSERT_FALSE(sink.lines.empty());
      EXPECT_EQ(sink.lines[0].rfind(u"Cannot create d", 0), 0u);
      EXPECT_TRUE(fs::is_empty(out)) << "no folder was made";
    }
  }
}

// The system stops reading a name at a NUL, so the engine's names end at the
// first one too: «..» NUL «é» from a Unix host (taken as UTF-8) must not name
// the destination's parent, whose time the folder entry would set.
TEST(HostileOutputName, EndsAtItsFirstNul) {
  TempDir dir;
  const fs::path out = dir.path() / "parent" / "out";
  fs::create_directories(out);
  const auto before = fs::last_write_time(out.parent_path());
  MiniEntry folder{std::string("..\0\xc3\xa9/", 6), ""};
  folder.host = 3;
  MiniEntry file{std::string("ok\0\xc3\xa9", 5), "kept"};
  file.host = 3;
  WriteAll(dir.path() / "a.zip", MiniZip({folder, file}));
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  RunIn(out, dir.path() / "a.zip", options, callbacks);
  EXPECT_EQ(fs::last_write_time(out.parent_path()), before);
  EXPECT_EQ(Snapshot(out), (std::map<std::string, std::string>{{"ok", "Fkept"}}));
}

}  // namespace
}  // namespace qrx
