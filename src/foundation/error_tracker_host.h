// What the error tracker asks of the run it reports for: whether the user has
// cancelled (no more error lines, and YieldToUser ends the run), forgetting
// the archive password after the wrong-password box, and the texts of its
// lines and boxes in the run's language. Start-up binds the session's host to
// the process's tracker; a tracker without a host uses UnboundTrackerHost().
#pragma once

#include <string_view>

#include "foundation/error_tracker.h"

namespace qrx {

// Which arguments of a MessageRecord fill the placeholders of a kind's text.
enum class MessageArgs { kNone, kSlot0, kSlot1, kSlots12, kNumber0 };

// How a kind is shown: the format of its line (or box) and what fills it. An
// empty format shows nothing.
struct MessageKindText {
  std::u16string_view format;
  MessageArgs args = MessageArgs::kNone;
};

class ErrorTrackerHost {
 public:
  virtual ~ErrorTrackerHost() = default;
  virtual bool IsCancelled() const = 0;
  virtual void ForgetPassword() = 0;
  // The text of `kind` (MK_SYSTEM_TEXT and MK_PLAIN_TEXT show their slot 0
  // and are never asked for). The view stays valid until the process ends.
  virtual MessageKindText KindText(MessageKind kind) const = 0;
  // The caption of the tracker's boxes.
  virtual std::u16string_view BoxCaption() const = 0;
};

// The host of a tracker no run is bound to: never cancelled, no password to
// forget, and the texts of the language in force. Defined beside the texts
// (localisation/tracker_texts.cpp), which own the table from kinds to texts.
ErrorTrackerHost& UnboundTrackerHost();

}  // namespace qrx
