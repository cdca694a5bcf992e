// What the system knows about one directory entry, and the enumerator that
// walks the entries matching a wildcard pattern. Nothing is reported to the
// user: `find_error` tells a name that does not exist from one that could not
// be looked at.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/file_attributes.h"

namespace qrx {

struct DirEntryInfo {
  // The pattern's folder part followed by the entry's name as the system spells it.
  std::u16string name;
  std::uint64_t size = 0;
  std::uint32_t attributes = 0;
  bool is_directory = false;
  bool is_reparse_point = false;  // a symbolic link or junction
  // Nanoseconds since 1601-01-01 UTC (0: unknown).
  std::uint64_t modified = 0;
  std::uint64_t created = 0;
  std::uint64_t accessed = 0;
  // The same times in the system's 100-nanosecond ticks.
  std::uint64_t created_raw = 0;
  std::uint64_t accessed_raw = 0;
  std::uint64_t modified_raw = 0;
  // The last find call failed for a reason other than finding nothing.
  bool find_error = false;
};

// Walks the entries matching a pattern such as «C:\dir\*.*», skipping "." and "..".
class DirLister {
 public:
  DirLister() = default;
  ~DirLister();
  DirLister(const DirLister&) = delete;
  DirLister& operator=(const DirLister&) = delete;

  // Gives the lister its pattern. A lister that already walked another
  // pattern closes that walk and starts again.
  void SetPattern(const std::u16string& pattern);
  // Fills `info` with the next entry; false when there is none (or the
  // pattern is empty), with info.find_error telling a real error.
  bool Next(DirEntryInfo& info);

 private:
  std::u16string pattern_;
  std::intptr_t handle_ = -1;
  bool first_ = true;
};

}  // namespace qrx
