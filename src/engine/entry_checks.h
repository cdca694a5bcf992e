// Per-entry decisions that need no file system: the directory test on an
// entry's name and attributes, and the check that members' local records do
// not overlap (which stops archives whose members share data).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace qrx {

// Decides whether an entry is a folder and normalises its attributes: a name
// ending in a separator is a folder (the separator is removed); for hosts that
// keep DOS attributes (0, 6, 10, 11, 14) the 0x10 bit decides for names of
// size 0; other hosts get 0x10 for folders and 0x20 for files.
bool ApplyDirectoryTest(std::u16string& name, std::uint32_t hostSystem, std::int64_t size,
                        std::uint32_t& attributes);

// Remembers where members' local records lie, so that no two members share
// packed bytes (an archive whose members share data can write far more than
// it holds). A member may share at most its first 512 bytes with the member
// accepted just before it on the same disk, as members normally follow each
// other; any other overlap with an accepted member, in or out of directory
// order, fails. Offsets are per disk, so only ranges on the same disk are
// compared: callers pass disk 0 for every member of a single-volume archive,
// whose disk numbers mean nothing.
class OverlapTracker {
 public:
  // Returns false when the member overlaps. A member that passes becomes the
  // previous member.
  bool Check(std::int64_t start, std::int64_t length, std::uint32_t disk);

 private:
  struct Range {
    std::int64_t start;
    std::int64_t end;
    std::uint32_t disk;
  };
  // (disk, start) -> end of the accepted ranges, merged where they touch, so
  // that on one disk they never overlap each other and their ends are sorted
  // too: one neighbour answers for all of them, which keeps a hostile
  // directory of many members at a logarithmic search per member.
  using Key = std::pair<std::uint32_t, std::int64_t>;
  bool Intersects(std::uint32_t disk, std::int64_t start, std::int64_t end) const;
  void Add(const Range& range);

  // The previous member stays out of `accepted_` until the next one passes,
  // since only the next one may share bytes with it.
  std::optional<Range> previous_;
  std::map<Key, std::int64_t> accepted_;
};

}  // namespace qrx
