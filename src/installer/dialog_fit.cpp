// 64-bit products throughout: the rectangles come from the window manager,
// which allows coordinates far off the screen.
#include "installer/dialog_fit.h"

#include <algorithm>
#include <cstdint>

namespace qrx {
namespace {

struct Span {
  int start = 0, size = 0, client = 0;
};

// One direction: the window's span [start, start + size) with its client
// length, placed into [areaStart, areaEnd). `keepEnd` says which end stays
// visible when the window cannot fit (the close box's side).
Span FitSpan(int start, int size, int client, int areaStart, int areaEnd, bool keepEnd) {
  const std::int64_t areaSize = static_cast<std::int64_t>(areaEnd) - areaStart;
  Span placed{start, size, client};
  if (areaSize <= 0) return placed;
  if (size > areaSize) {
    const std::int64_t excess = size - areaSize;
    const std::int64_t smallest = static_cast<std::int64_t>(client) * kMinFitPercent / 100;
    const std::int64_t shrunk = std::max<std::int64_t>(client - excess, smallest);
    placed.client = static_cast<int>(std::min<std::int64_t>(client, shrunk));
    placed.size = size - (client - placed.client);
  }
  if (placed.size > areaSize) {
    placed.start = keepEnd ? static_cast<int>(areaEnd - placed.size) : areaStart;
    return placed;
  }
  const std::int64_t end = static_cast<std::int64_t>(placed.start) + placed.size;
  if (end > areaEnd) placed.start = static_cast<int>(areaEnd - placed.size);
  if (placed.start < areaStart) placed.start = areaStart;
  return placed;
}

int ScaleBy(int value, int now, int before) {
  if (before <= 0 || now == before) return value;
  return static_cast<int>(static_cast<std::int64_t>(value) * now / before);
}

}  // namespace

DialogFit FitDialogIntoArea(const ScreenRect& window, int clientWidth, int clientHeight, const ScreenRect& area,
                            bool rightToLeft) {
  const Span x = FitSpan(window.left, window.right - window.left, clientWidth, area.left, area.right, !rightToLeft);
  // The caption is at the top: a dialog taller than the area keeps its top.
  const Span y = FitSpan(window.top, window.bottom - window.top, clientHeight, area.top, area.bottom, false);
  DialogFit fit;
  fit.window = {x.start, y.start, x.start + x.size, y.start + y.size};
  fit.client_width = x.client;
  fit.client_height = y.client;
  fit.old_client_width = clientWidth;
  fit.old_client_height = clientHeight;
  return fit;
}

ScreenRect FitChildIntoClient(const ScreenRect& child, const DialogFit& fit) {
  ScreenRect r{ScaleBy(child.left, fit.client_width, fit.old_client_width),
               ScaleBy(child.top, fit.client_height, fit.old_client_height),
               ScaleBy(child.right, fit.client_width, fit.old_client_width),
               ScaleBy(child.bottom, fit.client_height, fit.old_client_height)};
  const bool overlaps = r.right > 0 && r.left < fit.client_width && r.bottom > 0 && r.top < fit.client_height;
  if (!overlaps) return r;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, fit.client_width);
  r.bottom = std::min(r.bottom, fit.client_height);
  return r;
}

}  // namespace qrx
