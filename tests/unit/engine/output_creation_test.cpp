// Output files are created exclusively where the platform can, which makes
// the creation the existence check, and get their attributes through the open
// file. Without those calls (as on Windows) the engine looks the name up first
// and sets the attributes by name. Both ways must end in the same tree, modes,
// times, journal, prompts and exit code, also over links, read-only files and
// a member whose checksum fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/install_journal.h"
#include "engine_test_support.h"
#include "foundation/disk_file_calls.h"
#include "foundation/error_tracker.h"

namespace qrx {
namespace {

using namespace test;

struct Outcome {
  std::uint32_t exitCode = 0;
  std::map<std::string, std::string> tree;  // as Snapshot, links as "L" + target
  std::map<std::string, std::pair<mode_t, time_t>> files;  // permission bits and modification time
  std::vector<std::pair<JournalAction, std::string>> journal;
  std::vector<std::string> prompts;
  std::map<std::string, std::string> outside;
};

std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = it->path().lexically_relative(root).string();
    if (it->is_symlink()) tree[rel] = "L" + fs::read_symlink(it->path()).string();
    else tree[rel] = it->is_directory() ? std::string("D") : "F" + ReadAll(it->path());
  }
  return tree;
}

constexpr std::uint32_t kReadOnly = 0x01;

// One run into a destination that holds a file to keep, a read-only file to
// replace, a link to a missing file and a link to an existing one.
Outcome Extract(bool byName, mode_t mask) {
  TempDir dir;
  const fs::path out = dir.path() / "out", outside = dir.path() / "outside";
  WriteAll(outside / "precious.txt", "precious");
  WriteAll(out / "keep.txt", "old keep");
  WriteAll(out / "replace.txt", "old replace");
  ::chmod((out / "replace.txt").c_str(), 0444);
  fs::create_symlink("../outside/missing.txt", out / "dangling.txt");
  fs::create_symlink("../outside/precious.txt", out / "live.txt");

  MiniEntry readOnly{"ro.txt", "read-only"};
  readOnly.attributes = kReadOnly;
  std::string zip = MiniZip({{"new/deep/a.txt", "deep"},
                             readOnly,
                             {"plain.txt", "plain"},
                             {"keep.txt", "new keep"},
                             {"replace.txt", "new replace"},
                             {"dangling.txt", "through a dangling link?"},
                             {"live.txt", "through a live link?"},
                             {"broken.txt", "BROKEN DATA"}});
  zip.replace(zip.find("BROKEN DATA"), 11, "BROKEN DATB");  // its checksum fails
  WriteAll(dir.path() / "a.zip", zip);

  DiskFileCalls calls = SystemDiskFileCalls();
  if (byName) calls.createNew = nullptr, calls.setAttributes = nullptr;
  ScopedDiskFileCalls scope(calls);
  InstallJournal journal;
  ExtractOptions options;
  options.journal = &journal;
  ScriptedCallbacks callbacks;
  callbacks.answers = {{kSkip, ""}, {kReplace, ""}, {kReplace, ""}, {kSkip, ""}};
  const mode_t previousMask = ::umask(mask);
  Outcome o;
  o.exitCode = RunIn(out, dir.path() / "a.zip", options, callbacks);
  ::umask(previousMask);
  Errors().RaiseExitCode(XC_SUCCESS);

  o.tree = Tree(out);
  for (const auto& [name, what] : o.tree) {
    struct stat info;
    if (what[0] == 'F' && ::lstat((out / name).c_str(), &info) == 0) {
      o.files[name] = {info.st_mode & 07777, info.st_mtime};
    }
  }
  const std::string base = fs::canonical(out).string() + "/";
  for (const JournalEntry& e : journal.Entries()) {
    std::string path = U8(e.path);
    std::replace(path.begin(), path.end(), '\\', '/');
    o.journal.emplace_back(e.action, path.substr(path.rfind(base, 0) == 0 ? base.size() : 0));
  }
  o.prompts = callbacks.prompts;
  o.outside = Snapshot(outside);
  return o;
}

TEST(OutputCreation, ExclusiveCreationEndsAsTheLookUpDoes) {
  for (mode_t mask : {mode_t{022}, mode_t{0277}}) {
    SCOPED_TRACE(mask);
    const Outcome fast = Extract(false, mask);
    const Outcome byName = Extract(true, mask);
    EXPECT_EQ(fast.exitCode, byName.exitCode);
    EXPECT_EQ(fast.tree, byName.tree);
    EXPECT_EQ(fast.files, byName.files);
    EXPECT_EQ(fast.journal, byName.journal);
    EXPECT_EQ(fast.prompts, byName.prompts);
    EXPECT_EQ(fast.outside, byName.outside);

    EXPECT_EQ(fast.exitCode, static_cast<std::uint32_t>(XC_CRC));
    EXPECT_EQ(fast.prompts, (std::vector<std::string>{"keep.txt", "replace.txt", "dangling.txt", "live.txt"}));
    EXPECT_EQ(fast.outside, (std::map<std::string, std::string>{{"precious.txt", "Fprecious"}}))
        << "nothing was written or created through a link";
    EXPECT_EQ(fast.tree.at("keep.txt"), "Fold keep");
    EXPECT_EQ(fast.tree.at("replace.txt"), "Fnew replace");
    EXPECT_EQ(fast.tree.at("dangling.txt"), "Fthrough a dangling link?");
    EXPECT_EQ(fast.tree.at("live.txt")[0], 'L');
    EXPECT_EQ(fast.tree.count("broken.txt"), 0u);
    // Read-only takes every write permission away; otherwise the owner may write.
    EXPECT_EQ(fast.files.at("ro.txt").first & 0222, 0u);
    EXPECT_NE(fast.files.at("plain.txt").first & S_IWUSR, 0u);
    EXPECT_NE(fast.files.at("replace.txt").first & S_IWUSR, 0u);
    EXPECT_EQ(fast.files.at("plain.txt").second, fast.files.at("new/deep/a.txt").second) << "the entry's time";
    EXPECT_NE(std::find(fast.journal.begin(), fast.journal.end(),
                        std::make_pair(JournalAction::kReplacedFile, std::string("replace.txt"))),
              fast.journal.end());
  }
}

}  // namespace
}  // namespace qrx
