// Walks the inputs with the POSIX calls (the tool runs on the build machine)
// and checks every name against what Windows can create.
#include "qrxsfx/source_tree.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "foundation/text_convert.h"
#include "qrxsfx/windows_names.h"

namespace qrxsfx {
namespace {

// Turns the input paths into one list of archive entries and gathers problems as text instead of
// stopping at the first. CollectSources feeds the inputs to one Walker, which goes down the
// folders and puts each name through Admit before it enters byKey_, the map that shows clashes
// between inputs. Take then empties the map into a list sorted by name. SystemError reads errno,
// so it has to follow the failed call before another call can change it. SourceDateEpoch stands
// apart and reads the time limit from the environment.
std::string SystemError() { return std::strerror(errno); }

std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Walker {
 public:
  Walker(const SourceOptions& options, std::vector<std::string>& errors) : options_(options), errors_(errors) {}

  void AddInput(const std::string& input) {
    struct stat info;
    if (stat(input.c_str(), &info) != 0) {
      errors_.push_back(input + ": " + SystemError());
      return;
    }
    if (S_ISDIR(info.st_mode)) {
      ancestors_.clear();
      // The empty prefix marks the input folder itself: it gets no entry, and its children are
      // named from the top of the archive.
      WalkFolder(input, "", info);
    } else if (S_ISREG(info.st_mode)) {
      AddFile(input, BaseName(input), info);
    } else {
      errors_.push_back(input + ": neither a file nor a folder");
    }
  }

  std::vector<SourceEntry> Take() {
    std::vector<SourceEntry> entries;
    for (auto& [key, entry] : byKey_) entries.push_back(std::move(entry));
    // The map is in key order, which ignores case, so the names need their own sort: by bytes "Z"
    // comes before "a", by key after it.
    std::sort(entries.begin(), entries.end(),
              [](const SourceEntry& a, const SourceEntry& b) { return a.name < b.name; });
    return entries;
  }

 private:
  std::int64_t Time(const struct stat& info) const {
    std::int64_t t = info.st_mtim.tv_sec;
    // Times are only lowered: with a limit of 1000, 1500 becomes 1000 and 900 stays.
    if (options_.latestTime && t > *options_.latestTime) t = *options_.latestTime;
    return t;
  }

  // kSameFolder means that the entry is already there but the contents may still be added;
  // kRefused means that the error has been reported.
  enum class Admission { kNew, kSameFolder, kRefused };

  // Checks every component of `name` ("a/b/c" or "a/b/") and that no earlier
  // entry has the same name for Windows; a refusal is reported.
  Admission Admit(const std::string& name, const std::string& path, bool isFolder) {
    std::u16string wide;
    if (!qrx::Utf8ToWide(name, wide) || name.find('\0') != std::string::npos) {
      errors_.push_back(path + ": the name is not UTF-8 text");
      return Admission::kRefused;
    }
    std::size_t start = 0;
    // Without this cut the final "/" of a folder would leave an empty last component, which
    // WindowsNameProblem refuses.
    const std::string bare = isFolder ? name.substr(0, name.size() - 1) : name;
    // After the last component start is size + 1, which ends the loop: "a/b" is cut at 0 and 2,
    // then start is 4.
    while (start <= bare.size()) {
      std::size_t end = bare.find('/', start);
      if (end == std::string::npos) end = bare.size();
      const std::string problem = WindowsNameProblem(bare.substr(start, end - start));
      if (!problem.empty()) {
        errors_.push_back(path + ": " + problem);
        return Admission::kRefused;
      }
      start = end + 1;
    }
    // The key has no trailing slash, so a file "Docs" and a folder "docs/" clash as they would on
    // Windows.
    const std::u16string key = WindowsNameKey(bare);
    auto found = byKey_.find(key);
    if (found == byKey_.end()) return Admission::kNew;
    const SourceEntry& earlier = found->second;
    // The spelling has to match exactly; "Docs/" and "docs/" from two inputs are reported, as the
    // archive would hold two forms of one folder.
    if (isFolder && earlier.isFolder && earlier.name == name) return Admission::kSameFolder;
    const std::string earlierSource = earlier.isFolder ? earlier.name : earlier.path;
    errors_.push_back(path + ": Windows takes \"" + name + "\" and \"" + earlier.name +
                      "\" (from " + earlierSource + ") as the same name");
    return Admission::kRefused;
  }

  void AddFile(const std::string& path, const std::string& name, const struct stat& info) {
    if (Admit(name, path, false) != Admission::kNew) return;
    SourceEntry entry;
    entry.name = name;
    entry.path = path;
    entry.size = static_cast<std::uint64_t>(info.st_size);
    entry.modified = Time(info);
    entry.readOnly = (info.st_mode & S_IWUSR) == 0;
    byKey_.emplace(WindowsNameKey(name), std::move(entry));
  }

  void WalkFolder(const std::string& path, const std::string& prefix, const struct stat& info) {
    const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
    // Device and inode identify a folder whatever path led to it. The search covers just the
    // folders now being walked, so two links to one folder side by side are both followed, and a
    // link to a parent is stopped before it recurses without end.
    if (std::find(ancestors_.begin(), ancestors_.end(), id) != ancestors_.end()) {
      errors_.push_back(path + ": a link leads back into a folder that contains it");
      return;
    }
    if (!prefix.empty()) {
      // The same folder from an earlier input keeps its entry; its contents still join in.
      const Admission admission = Admit(prefix, path, true);
      // The contents are left out with the folder, so one bad folder name gives one error and not
      // one for each file below it.
      if (admission == Admission::kRefused) return;
      if (admission == Admission::kNew) {
        SourceEntry entry;
        entry.name = prefix;
        entry.modified = Time(info);
        entry.isFolder = true;
        byKey_.emplace(WindowsNameKey(prefix.substr(0, prefix.size() - 1)), std::move(entry));
      }
    }
    DIR* folder = opendir(path.c_str());
    if (!folder) {
      errors_.push_back(path + ": " + SystemError());
      return;
    }
    // The names are read in full and the folder closed before the descent, so a deep tree does not
    // hold one open handle per level.
    std::vector<std::string> names;
    while (const dirent* item = readdir(folder)) {
      if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) names.emplace_back(item->d_name);
    }
    closedir(folder);
    // Sorting here fixes which of two clashing names is admitted and the order of the errors,
    // whatever order readdir gives.
    std::sort(names.begin(), names.end());
    // The early returns above come before this push, so it is matched by the pop at the end.
    ancestors_.push_back(id);
    for (const std::string& child : names) {
      const std::string childPath = path + (path.back() == '/' ? "" : "/") + child;
      struct stat childInfo;
      if (stat(childPath.c_str(), &childInfo) != 0) {
        errors_.push_back(childPath + ": " + SystemError());
      } else if (S_ISDIR(childInfo.st_mode)) {
        WalkFolder(childPath, prefix + child + "/", childInfo);
      } else if (S_ISREG(childInfo.st_mode)) {
        AddFile(childPath, prefix + child, childInfo);
      } else {
        errors_.push_back(childPath + ": neither a file nor a folder");
      }
    }
    ancestors_.pop_back();
  }

  const SourceOptions& options_;
  std::vector<std::string>& errors_;
  // Keyed by WindowsNameKey of the name without a folder's final slash; Admit and both insertions
  // must build the key alike.
  std::map<std::u16string, SourceEntry> byKey_;
  std::vector<std::pair<dev_t, ino_t>> ancestors_;
};

}  // namespace

std::vector<SourceEntry> CollectSources(const std::vector<std::string>& inputs, const SourceOptions& options,
                                        std::vector<std::string>& errors) {
  Walker walker(options, errors);
  // One walker serves all inputs, so names from different inputs are checked against each other.
  for (const std::string& input : inputs) walker.AddInput(input);
  return walker.Take();
}

std::optional<std::int64_t> SourceDateEpoch(std::string& error) {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (!value || !*value) return std::nullopt;
  char* end = nullptr;
  // strtoll reports overflow through errno and does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  const long long seconds = std::strtoll(value, &end, 10);
  // "12x" stops at the "x" and is refused, as is a negative number; error is set just in these
  // cases, which tells them from an unset variable.
  if (errno != 0 || *end != 0 || seconds < 0) {
    error = std::string("SOURCE_DATE_EPOCH is not a number of seconds: ") + value;
    return std::nullopt;
  }
  return seconds;
}

}  // namespace qrxsfx
