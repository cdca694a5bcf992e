// Per-entry decisions that need no file system: the directory test on an
// entry's name and attributes, and the check that members' local records do
// not overlap (which stops archives whose members share data).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace qrx {

// Decides whether an entry is a folder and normalises its attributes: a name
// ending in a separator is a folder (the separator is removed); for hosts that
// keep DOS attributes (0, 6, 10, 11, 14) the 0x10 bit decides for names of
// size 0; other hosts get 0x10 for folders and 0x20 for files.
bool ApplyDirectoryTest(std::u16string& name, std::uint32_t hostSystem, std::int64_t size,
                        std::uint32_t& attributes);

// Remembers where members' local records lie. Members normally follow each
// other; one that starts more than 512 bytes before the previous one's end is
// out of order and must not overlap the previous member or any earlier
// out-of-order member.
class OverlapTracker {
 public:
  // Returns false when the member overlaps. A member that passes becomes the
  // previous member.
  bool Check(std::int64_t start, std::int64_t length, std::uint32_t disk);

 private:
  struct Range {
    std::int64_t start;
    std::int64_t length;
  };
  static bool Overlaps(const Range& earlier, std::int64_t start, std::int64_t end);

  Range previous_{0, 0};
  std::int64_t previousEnd_ = 0;
  bool hasPrevious_ = false;
  std::uint32_t previousDisk_ = 0;
  // Start -> length of the out-of-order members. They never overlap each
  // other, so sorted by start their ends are sorted too and one neighbour
  // answers for all of them: a hostile directory of many out-of-order members
  // costs a logarithmic search per member, not a pass over all earlier ones.
  std::map<std::int64_t, std::int64_t> outOfOrder_;
};

}  // namespace qrx
