// Keeping a dialog on its screen: where its window goes so that it lies inside
// the work area of its monitor, how much its client shrinks when it is larger
// than that area, and where each control then goes so that none lies outside
// the client. Rectangles are Windows rectangles (right and bottom exclusive).
#pragma once

#include "localisation/dialog_scale.h"

namespace qrx {

// A dialog's client never shrinks below this share of its size: below it the
// controls' texts, whose font keeps its size, no longer fit them.
constexpr int kMinFitPercent = 60;

struct DialogFit {
  ScreenRect window;      // the dialog's new window rectangle on the screen
  int client_width = 0;   // its new client size
  int client_height = 0;
  // The client's size before; the controls are scaled by new / old.
  int old_client_width = 0;
  int old_client_height = 0;
};

// The dialog's place inside `area`: moved in as far as needed; where it is
// wider or taller than the area it takes the area's width or height and its
// client loses the difference, unless the client would shrink below
// kMinFitPercent. A dialog that stays too large keeps the caption's corner
// with the close box inside (the top right, or the top left in a
// right-to-left dialog), so it can always be closed.
DialogFit FitDialogIntoArea(const ScreenRect& window, int clientWidth, int clientHeight, const ScreenRect& area,
                            bool rightToLeft);

// A control's new rectangle in client coordinates: its rectangle scaled with
// the client, then cut to the client where it reaches beyond it. A control
// wholly outside the client is only scaled.
ScreenRect FitChildIntoClient(const ScreenRect& child, const DialogFit& fit);

}  // namespace qrx
