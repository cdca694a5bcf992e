// End-to-end runs of the engine on archives made by independent tools
// (Python's zipfile, Info-ZIP zip, 7z, bsdtar and a raw writer for hand-built
// cases, see tests/engine/make_archives.py), one test per case: the extracted
// tree must match byte for byte, with the expected times and exit codes, and
// nothing may appear outside the destination. qrx-unpack, run on the same
// case, must end with the module's exit code.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

#include "engine/engine_run.h"
#include "engine/extract_options.h"
#include "engine_test_support.h"

namespace qrx {
namespace {

using namespace test;

const char* const kMaker = "python3 " QRX_SOURCE_DIR "/tests/engine/make_archives.py ";

struct ArchiveCase {
  std::string name;
  unsigned exitCode = 0;    // what RunEngine returns
  unsigned moduleExit = 0;  // what the module and qrx-unpack end with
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
    else if (key == "module_exit") lines >> c.moduleExit;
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

// Makes the named cases (all of them without names) below `folder`.
void MakeCases(const fs::path& folder, const std::string& names = "") {
  const std::string command = kMaker + folder.string() + " " + names;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The cases the maker could make when the build was configured, by name
// (make_archives.py --list); the build configures again when the maker changes.
std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  std::istringstream list(QRX_ENGINE_CASES);
  for (std::string name; list >> name;) names.push_back(name);
  return names;
}

// Each case is made in its own folder for its own test.
class EngineArchive : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    MakeCases(fixtures_.path(), GetParam());
    dir_ = fixtures_.path() / GetParam();
    case_ = ReadCase(dir_);
  }

  // The folder's tree without the outputs the test made in it.
  std::map<std::string, std::string> Beside() const {
    auto tree = Snapshot(dir_);
    for (auto it = tree.begin(); it != tree.end();) {
      it = it->first.rfind("out", 0) == 0 ? tree.erase(it) : std::next(it);
    }
    return tree;
  }

  void ExpectTimes(const fs::path& out) const {
    for (const auto& [seconds, rel] : case_.mtimes) {
      struct stat st {};
      ASSERT_EQ(::stat((out / rel).c_str(), &st), 0) << rel;
      EXPECT_EQ(st.st_mtime, seconds) << rel;
    }
  }

  TempDir fixtures_;
  fs::path dir_;
  ArchiveCase case_;
};

TEST_P(EngineArchive, ExtractsExactly) {
  const auto before = Beside();
  const fs::path out = dir_ / "out";
  ExtractOptions options;
  ScriptedCallbacks callbacks;
  EXPECT_EQ(RunIn(out, dir_ / case_.archive, options, callbacks), case_.exitCode);
  EXPECT_EQ(Snapshot(out), Snapshot(dir_ / "expected"));
  ExpectTimes(out);
  EXPECT_EQ(Beside(), before);  // nothing but the destination changed
  if (case_.hasComment) {
    const ArchiveComment comment = ReadArchiveComment(U16((dir_ / case_.archive).string()));
    EXPECT_TRUE(comment.present);
    EXPECT_EQ(U8(comment.text), case_.comment);
    EXPECT_EQ(comment.length, case_.comment.size());
  }
}

// qrx-unpack ends with the error tracker's code, as the module does, which
// may be higher than the engine's mapped result.
TEST_P(EngineArchive, UnpackEndsWithTheModulesExitCode) {
  const auto before = Beside();
  const fs::path out = dir_ / "out_unpack";
  const std::string command = std::string(QRX_UNPACK) + " '" + (dir_ / case_.archive).string() +
                              "' '-o" + out.string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << command;
  EXPECT_EQ(static_cast<unsigned>(WEXITSTATUS(status)), case_.moduleExit);
  EXPECT_EQ(Snapshot(out), Snapshot(dir_ / "expected"));
  ExpectTimes(out);
  EXPECT_EQ(Beside(), before);
}

INSTANTIATE_TEST_SUITE_P(Made, EngineArchive, ::testing::ValuesIn(CaseNames()),
                         [](const ::testing::TestParamInfo<std::string>& made) { return made.param; });

// The list the tests were made from is what the maker makes now, and it has
// the cases of every tool.
TEST(EngineArchiveList, NamesEveryCaseTheMakerMakes) {
  TempDir fixtures;
  MakeCases(fixtures.path());
  std::set<std::string> made;
  for (const auto& entry : fs::directory_iterator(fixtures.path())) made.insert(entry.path().filename());
  const std::vector<std::string> listed = CaseNames();
  EXPECT_EQ(made, std::set<std::string>(listed.begin(), listed.end()));
  EXPECT_GE(listed.size(), 20u);
}

class EngineArchives : public ::testing::Test {
 protected:
  fs::path Make(const std::string& name) {
    MakeCases(fixtures_.path(), name);
    return fixtures_.path() / name;
  }
  TempDir fixtures_;
};

TEST_F(EngineArchives, SplitArchiveReadsEveryVolumeAndCountsThemInProgress) {
  const fs::path dir = Make("infozip_split");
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
  const fs::path dir = Make("module_deflate");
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
