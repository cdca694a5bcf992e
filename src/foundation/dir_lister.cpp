// LookUpEntry and DirLister over the platform's find calls (dir_lister_find.h).
#include "foundation/dir_lister.h"

#include "foundation/dir_lister_find.h"
#include "foundation/look_up_entry.h"
#include "foundation/path_name.h"

namespace qrx {
namespace {

// Turns what the find call filled in into the record callers see: the full
// name under the pattern's folder, the times in nanoseconds, the two flags.
void CompleteEntry(const std::u16string& pattern, DirEntryInfo& info) {
  std::u16string found = std::move(info.name);
  info.name = pattern;
  ReplaceNamePart(info.name, found);
  info.modified = info.modified_raw * 100;
  info.created = info.created_raw * 100;
  info.accessed = info.accessed_raw * 100;
  info.is_directory = info.attributes != kInvalidFileAttributes && (info.attributes & kAttributeDirectory) != 0;
  info.is_reparse_point = (info.attributes & kAttributeReparsePoint) != 0;
}

bool IsDotOrDotDot(const std::u16string& name) { return name == u"." || name == u".."; }

}  // namespace

bool LookUpEntry(const std::u16string& name, DirEntryInfo& info) {
  info.find_error = false;
  if (HasWildcards(name)) return false;
  FindHandle handle = FindFirstEntry(name.c_str(), info);
  if (handle == kNoFindHandle) return false;
  FindCloseEntry(handle);
  CompleteEntry(name, info);
  return true;
}

DirLister::~DirLister() {
  if (handle_ != kNoFindHandle) FindCloseEntry(handle_);
}

void DirLister::SetPattern(const std::u16string& pattern) {
  if (handle_ != kNoFindHandle) FindCloseEntry(handle_);
  handle_ = kNoFindHandle;
  pattern_ = pattern;
  first_ = true;
}

bool DirLister::Next(DirEntryInfo& info) {
  for (;;) {
    info.find_error = false;
    if (pattern_.empty()) return false;
    if (first_) {
      handle_ = FindFirstEntry(pattern_.c_str(), info);
      if (handle_ == kNoFindHandle) return false;
    } else if (handle_ == kNoFindHandle || !FindNextEntry(handle_, info)) {
      return false;
    }
    first_ = false;
    // "." and ".." are skipped before the name is joined to the folder.
    if (IsDotOrDotDot(info.name)) continue;
    CompleteEntry(pattern_, info);
    return true;
  }
}

}  // namespace qrx
