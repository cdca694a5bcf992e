// The find calls on POSIX: a plain name is looked up with lstat, a pattern
// walks its folder with readdir and matches names against the mask with
// Windows rules ("*", "?", ASCII case ignored, "*.*" for every name).
// Attributes are derived from the mode (folder, read-only, link as reparse
// point); hidden, system and archive bits have no POSIX counterpart, no
// creation time is known (0), and a plain name is matched with its case.
#include <dirent.h>

#include <cerrno>
#include <string>

#include "foundation/dir_lister_find.h"
#include "foundation/disk_file_name_posix.h"
#include "foundation/file_attributes_posix.h"

namespace qrx {
namespace {

struct PosixFind {
  DIR* dir = nullptr;         // null for a lookup of one plain name
  std::string folder;         // with a trailing slash, or empty for "."
  std::u16string mask;
};

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool MatchMask(const char16_t* mask, const char16_t* name) {
  for (; *mask != 0; ++mask, ++name) {
    if (*mask == u'*') {
      while (mask[1] == u'*') ++mask;
      for (const char16_t* rest = name;; ++rest) {
        if (MatchMask(mask + 1, rest)) return true;
        if (*rest == 0) return false;
      }
    }
    if (*name == 0) return false;
    if (*mask != u'?' && FoldAscii(*mask) != FoldAscii(*name)) return false;
  }
  return *name == 0;
}

bool HasMaskChars(const std::u16string& mask) { return mask.find_first_of(u"*?") != std::u16string::npos; }

void SetFindError(DirEntryInfo& info) { info.find_error = errno != ENOENT && errno != ENOTDIR; }

// Reads entries until one matches the mask; false at the end of the folder.
bool NextMatch(PosixFind& find, DirEntryInfo& info) {
  for (;;) {
    errno = 0;
    dirent* entry = readdir(find.dir);
    if (entry == nullptr) {
      info.find_error = errno != 0;
      return false;
    }
    std::u16string name = WideFromPosixName(entry->d_name);
    if (!MatchMask(find.mask.c_str(), name.c_str())) continue;
    if (!PosixEntryInfo(find.folder + entry->d_name, info)) continue;  // vanished meanwhile
    info.name = name;
    return true;
  }
}

}  // namespace

FindHandle FindFirstEntry(const char16_t* pattern, DirEntryInfo& info) {
  std::u16string whole = pattern;
  std::size_t cut = whole.find_last_of(u"\\/");
  std::u16string mask = cut == std::u16string::npos ? whole : whole.substr(cut + 1);
  std::u16string folder = cut == std::u16string::npos ? std::u16string() : whole.substr(0, cut + 1);
  if (mask.empty()) {
    info.find_error = false;  // «dir\» names no entry, as on Windows
    return kNoFindHandle;
  }
  auto* find = new PosixFind;
  if (!HasMaskChars(mask)) {
    if (!PosixEntryInfo(PosixName(pattern), info)) {
      SetFindError(info);
      delete find;
      return kNoFindHandle;
    }
    info.name = mask;
    return reinterpret_cast<FindHandle>(find);
  }
  find->folder = PosixName(folder.c_str());
  find->mask = mask == u"*.*" ? u"*" : mask;
  find->dir = opendir(find->folder.empty() ? "." : find->folder.c_str());
  if (find->dir == nullptr || !NextMatch(*find, info)) {
    if (find->dir == nullptr) SetFindError(info);
    FindCloseEntry(reinterpret_cast<FindHandle>(find));
    return kNoFindHandle;
  }
  return reinterpret_cast<FindHandle>(find);
}

bool FindNextEntry(FindHandle handle, DirEntryInfo& info) {
  auto* find = reinterpret_cast<PosixFind*>(handle);
  if (find->dir == nullptr) {
    info.find_error = false;
    return false;
  }
  return NextMatch(*find, info);
}

void FindCloseEntry(FindHandle handle) {
  auto* find = reinterpret_cast<PosixFind*>(handle);
  if (find->dir != nullptr) closedir(find->dir);
  delete find;
}

}  // namespace qrx
