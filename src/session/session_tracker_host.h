// The error tracker's host over a session record: the run is cancelled when
// the session's cancel flag is set, the password forgotten after a
// wrong-password box is the session's archive password, and the texts are
// those of the language in force.
#pragma once

#include "foundation/error_tracker_host.h"
#include "localisation/tracker_texts.h"
#include "session/sfx_session.h"

namespace qrx {

class SessionTrackerHost final : public ErrorTrackerHost {
 public:
  explicit SessionTrackerHost(SfxSession& session) : session_(session) {}

  bool IsCancelled() const override { return session_.cancelled; }
  void ForgetPassword() override { session_.archive_password.Clear(); }
  MessageKindText KindText(MessageKind kind) const override { return TrackerKindText(kind); }
  std::u16string_view BoxCaption() const override { return TrackerBoxCaption(); }

 private:
  SfxSession& session_;
};

}  // namespace qrx
