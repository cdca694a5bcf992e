// Directory test and overlap check of the extraction loop.
#include "engine/entry_checks.h"

#include <algorithm>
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

bool OverlapTracker::Intersects(std::uint32_t disk, std::int64_t start, std::int64_t end) const {
  // The range with the highest start below `end` reaches furthest of all on
  // the disk that could share bytes with [start, end).
  auto after = accepted_.lower_bound({disk, end});
  if (after == accepted_.begin()) return false;
  const auto& [key, otherEnd] = *std::prev(after);
  return key.first == disk && otherEnd > start;
}

void OverlapTracker::Add(const Range& range) {
  std::int64_t start = range.start, end = range.end;
  auto it = accepted_.upper_bound({range.disk, start});
  if (it != accepted_.begin()) {
    auto before = std::prev(it);
    if (before->first.first == range.disk && before->second >= start) {
      start = before->first.second;
      end = std::max(end, before->second);
      it = accepted_.erase(before);
    }
  }
  while (it != accepted_.end() && it->first.first == range.disk && it->first.second <= end) {
    end = std::max(end, it->second);
    it = accepted_.erase(it);
  }
  accepted_.emplace(Key{range.disk, start}, end);
}

bool OverlapTracker::Check(std::int64_t start, std::int64_t length, std::uint32_t disk) {
  constexpr std::int64_t kTolerated = 512;
  const std::int64_t end = EndOf(start, length);
  if (previous_ && previous_->disk == disk && start < previous_->end && end > previous_->start) {
    std::int64_t behind;  // how far the member starts before the previous one's end
    if (__builtin_sub_overflow(previous_->end, start, &behind) || behind > kTolerated) return false;
  }
  if (Intersects(disk, start, end)) return false;
  if (previous_) Add(*previous_);
  previous_ = Range{start, end, disk};
  return true;
}

}  // namespace qrx
