// End-to-end runs of the engine on archives made by independent tools
// (Python's zipfile, Info-ZIP zip, 7z, bsdtar and a raw writer for hand-built
// cases, see tests/engine/make_archives.py): the extracted tree must match
// byte for byte, with the expected times and exit codes, and nothing may
// appear outside the destination.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "engine_test_support.h"

namespace qrx {
namespace {

using namespace test;

struct ArchiveCase {
  std::string name;
  unsigned exitCode = 0;
  std::string archive = "archive";
  bool hasComment = false;
  std::string comment;
  std::vector<std::pair<long long, std::string>> mtimes;
};

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

ArchiveCase ReadCase(const fs::path& dir) {
  ArchiveCase c;
  c.name = dir.filename().string();
  std::istringstream lines(ReadAll(dir / "case.txt"));
  std::string key;
  while (lines >> key) {
    if (key == "exit") lines >> c.exitCode;
    else if (key == "archive") lines >> c.archive;
    else if (key == "comment") { std::string hex; lines >> hex; c.hasComment = true; c.comment = FromHex(hex); }
    else if (key == "mtime") {
      long long t; std::string rel;
      lines >> t;
      lines.get();
      std::getline(lines, rel);
      c.mtimes.emplace_back(t, rel);
    }
  }
  return c;
}

class EngineArchives : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures_ = new TempDir;
    const std::string command = "python3 " QRX_SOURCE_DIR "/tests/engine/make_archives.py " +
                                fixtures_->path().string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() {
    delete fixtures_;
    fixtures_ = nullptr;
  }
  static TempDir* fixtures_;
};
TempDir* EngineArchives::fixtures_ = nullptr;

TEST_F(EngineArchives, ExtractEveryCaseExactly) {
  int ran = 0;
  for (const auto& entry : fs::directory_iterator(fixtures_->path())) {
    const ArchiveCase c = ReadCase(entry.path());
    SCOPED_TRACE(c.name);
    const auto before = Snapshot(entry.path());
    const fs::path out = entry.path() / "out";
    ExtractOptions options;
    ScriptedCallbacks callbacks;
    const std::uint32_t code = RunIn(out, entry.path() / c.archive, options, callbacks);
    EXPECT_EQ(code, c.exitCode);
    EXPECT_EQ(Snapshot(out), Snapshot(entry.path() / "expected"));
    for (const auto& [seconds, rel] : c.mtimes) {
      struct stat st {};
      ASSERT_EQ(::stat((out / rel).c_str(), &st), 0) << rel;
      EXPECT_EQ(st.st_mtime, seconds) << rel;
    }
    // Nothing but the destination changed beside the archive.
    auto after = Snapshot(entry.path());
    for (auto it = after.begin(); it != after.end();) {
      it = it->first.rfind("out", 0) == 0 ? after.erase(it) : std::next(it);
    }
    EXPECT_EQ(after, before);
    if (c.hasComment) {
      const ArchiveComment comment = ReadArchiveComment(U16((entry.path() / c.archive).string()));
      EXPECT_TRUE(comment.present);
      EXPECT_EQ(U8(comment.text), c.comment);
      EXPECT_EQ(comment.length, c.comment.size());
    }
    ++ran;
  }
  EXPECT_GE(ran, 20);
}

TEST_F(EngineArchives, SplitArchiveReadsEveryVolumeAndCountsThemInProgress) {
  const fs::path dir = fixtures_->path() / "infozip_split";
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  ASSERT_EQ(RunIn(dir / "out2", dir / "vol" / "set.zip", options, callbacks), 0u);
  std::int64_t volumes = 0;
  int count = 0;
  for (const auto& v : fs::directory_iterator(dir / "vol")) {
    volumes += static_cast<std::int64_t>(fs::file_size(v.path()));
    ++count;
  }
  ASSERT_GE(count, 3);
  ASSERT_FALSE(callbacks.progress.empty());
  EXPECT_EQ(callbacks.progress.back().second, volumes);
  // The status line names each volume as it is opened.
  EXPECT_NE(std::find_if(callbacks.archiveStatus.begin(), callbacks.archiveStatus.end(),
                         [](const std::string& s) { return s.find("set.z02") != std::string::npos; }),
            callbacks.archiveStatus.end());
}

// Progress positions are file positions over the whole module, as the total
// is: decoding the last member brings the bar to the end of the file, image
// in front of the archive included.
TEST_F(EngineArchives, DeflateProgressCountsTheModuleImage) {
  const fs::path dir = fixtures_->path() / "module_deflate";
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  ASSERT_EQ(RunIn(dir / "out2", dir / "archive", options, callbacks), 0u);
  const auto length = static_cast<std::int64_t>(fs::file_size(dir / "archive"));
  ASSERT_FALSE(callbacks.progress.empty());
  std::int64_t highest = 0;
  for (const auto& [position, total] : callbacks.progress) {
    EXPECT_EQ(total, length);
    EXPECT_LE(position, length);
    highest = std::max(highest, position);
  }
  EXPECT_GT(highest, length - 8192);
}

TEST_F(EngineArchives, MissingArchiveAndFolderNames) {
  TempDir dir;
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "missing.zip", options, callbacks), 6u);
  fs::create_directories(dir.path() / "folder.zip");
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "folder.zip", options, callbacks), 6u);
  WriteAll(dir.path() / "junk.zip", std::string(5000, 'j'));
  EXPECT_EQ(RunIn(dir.path() / "out", dir.path() / "junk.zip", options, callbacks), 3u);
  EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}

}  // namespace
}  // namespace qrx
