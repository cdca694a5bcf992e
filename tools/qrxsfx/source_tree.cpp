// Walks the inputs with the calls of tool_platform.h and checks every name
// against what Windows can create.
#include "qrxsfx/source_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "foundation/text_convert.h"
#include "qrxsfx/tool_platform.h"
#include "qrxsfx/windows_names.h"

namespace qrxsfx {
namespace {

std::string SystemError() { return LastSystemError(); }

std::string BaseName(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

class Walker {
 public:
  Walker(const SourceOptions& options, std::vector<std::string>& errors) : options_(options), errors_(errors) {}

  void AddInput(const std::string& input, std::size_t index) {
    input_ = index;
    PathInfo info;
    if (!StatPath(input, true, info)) {
      errors_.push_back(input + ": " + SystemError());
      return;
    }
    if (info.kind == PathKind::kFolder) {
      ancestors_.clear();
      inputRoot_ = ResolvedPath(input);
      WalkFolder(input, "", info);
    } else if (info.kind == PathKind::kFile) {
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
  std::int64_t Time(const PathInfo& info) const {
    std::int64_t t = info.modified;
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

  void AddFile(const std::string& path, const std::string& name, const PathInfo& info) {
    if (Admit(name, path, false) != Admission::kNew) return;
    SourceEntry entry;
    entry.name = name;
    entry.path = path;
    entry.size = info.size;
    entry.modified = Time(info);
    entry.readOnly = info.readOnly;
    entry.input = input_;
    byKey_.emplace(WindowsNameKey(name), std::move(entry));
  }

  // A link found inside a folder input may lead anywhere: one that leads out
  // of the input would put a file the user never meant to ship (a key, a
  // token) into the installer, so it is refused unless asked for.
  bool LeadsOutside(const std::string& path, const PathInfo& info) {
    if (options_.followOutsideLinks || inputRoot_.empty()) return false;
    const std::string target = ResolvedPath(path);
    if (target.empty() || IsWithin(target, inputRoot_)) return false;
    errors_.push_back(path + ": links to " + (info.kind == PathKind::kFolder ? "a folder" : "a file") +
                      " outside the input (" + target + "); add --follow-outside-links to include it");
    return true;
  }

  void WalkFolder(const std::string& path, const std::string& prefix, const PathInfo& info) {
    if (std::find(ancestors_.begin(), ancestors_.end(), info.id) != ancestors_.end()) {
      errors_.push_back(path + ": a link leads back into a folder that contains it");
      return;
    }
    if (!prefix.empty()) {
      // The same folder from an earlier input keeps its entry; its contents still join in.
      const Admission admission = Admit(prefix, path, true);
      if (admission == Admission::kRefused) return;
      if (admission == Admission::kNew) {
        SourceEntry entry;
        entry.name = prefix;
        entry.modified = Time(info);
        entry.isFolder = true;
        entry.input = input_;
        byKey_.emplace(WindowsNameKey(prefix.substr(0, prefix.size() - 1)), std::move(entry));
      }
    }
    std::vector<std::string> names;
    if (!ListFolder(path, names)) {
      errors_.push_back(path + ": " + SystemError());
      return;
    }
    std::sort(names.begin(), names.end());
    ancestors_.push_back(info.id);
    for (const std::string& child : names) {
      const std::string childPath = path + (path.back() == '/' ? "" : "/") + child;
      PathInfo childInfo;
      if (!StatPath(childPath, true, childInfo)) {
        errors_.push_back(childPath + ": " + SystemError());
      } else if (childInfo.isLink && LeadsOutside(childPath, childInfo)) {
        continue;
      } else if (childInfo.kind == PathKind::kFolder) {
        WalkFolder(childPath, prefix + child + "/", childInfo);
      } else if (childInfo.kind == PathKind::kFile) {
        AddFile(childPath, prefix + child, childInfo);
      } else {
        errors_.push_back(childPath + ": neither a file nor a folder");
      }
    }
    ancestors_.pop_back();
  }

  const SourceOptions& options_;
  std::vector<std::string>& errors_;
  std::map<std::u16string, SourceEntry> byKey_;
  std::vector<FileId> ancestors_;
  std::string inputRoot_;  // the folder input being walked, every link resolved
  std::size_t input_ = 0;
};

}  // namespace

std::vector<SourceEntry> CollectSources(const std::vector<std::string>& inputs, const SourceOptions& options,
                                        std::vector<std::string>& errors) {
  Walker walker(options, errors);
  for (std::size_t i = 0; i < inputs.size(); ++i) walker.AddInput(inputs[i], i);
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
