// Directory test and overlap check of the extraction loop.
#include "engine/entry_checks.h"

#include <cstdint>
#include <iterator>

namespace qrx {

bool ApplyDirectoryTest(std::u16string& name, std::uint32_t hostSystem, std::int64_t size,
                        std::uint32_t& attributes) {
  bool isFolder = false;
  if (!name.empty() && (name.back() == u'\\' || name.back() == u'/')) {
    name.pop_back();
    isFolder = true;
  }
  switch (hostSystem) {
    case 0: case 6: case 10: case 11: case 14:  // hosts with DOS attribute bytes
      if (!isFolder && (attributes & 0x10)) {
        if (size == 0) isFolder = true;
        else attributes &= ~0x10u;
      }
      attributes = (attributes & 0xFF) | (isFolder ? 0x10u : 0u);
      break;
    default:
      attributes = isFolder ? 0x10u : 0x20u;
      break;
  }
  return isFolder;
}

namespace {

// Record ends come from archive values: saturate instead of overflowing.
std::int64_t EndOf(std::int64_t start, std::int64_t length) {
  std::int64_t end;
  if (__builtin_add_overflow(start, length, &end)) end = length > 0 ? INT64_MAX : INT64_MIN;
  return end;
}

}  // namespace

bool OverlapTracker::Overlaps(const Range& earlier, std::int64_t start, std::int64_t end) {
  const std::int64_t earlierEnd = EndOf(earlier.start, earlier.length);
  if (start >= earlier.start && start < earlierEnd) return true;
  if (earlier.start < end && earlierEnd >= end) return true;
  // A member that encloses the earlier one shares its bytes too.
  return start < earlier.start && end > earlierEnd;
}

bool OverlapTracker::Check(std::int64_t start, std::int64_t length, std::uint32_t disk) {
  const std::int64_t end = EndOf(start, length);
  std::int64_t behind = 0;  // how far the member starts before the previous one's end
  const bool outOfOrder = hasPrevious_ && disk == previousDisk_ && start < previousEnd_ &&
                          (__builtin_sub_overflow(previousEnd_, start, &behind) || behind > 512);
  if (outOfOrder) {
    if (Overlaps(previous_, start, end)) return false;
    // The member with the highest start below `end` reaches furthest of all
    // that could share bytes with this one.
    auto after = outOfOrder_.lower_bound(end);
    if (after != outOfOrder_.begin()) {
      const auto& [otherStart, otherLength] = *std::prev(after);
      if (Overlaps({otherStart, otherLength}, start, end)) return false;
    }
    outOfOrder_.emplace(start, length);
  }
  previous_ = {start, length};
  previousEnd_ = end;
  previousDisk_ = disk;
  hasPrevious_ = true;
  return true;
}

}  // namespace qrx
