// What the error tracker asks of the run it reports for: whether the user has
// cancelled (no more error lines, and YieldToUser ends the run) and forgetting
// the archive password after the wrong-password box. Start-up binds the
// session's host to the process's tracker; a tracker without a host is never
// cancelled and has no password to forget.
#pragma once

namespace qrx {

class ErrorTrackerHost {
 public:
  virtual ~ErrorTrackerHost() = default;
  virtual bool IsCancelled() const = 0;
  virtual void ForgetPassword() = 0;
};

}  // namespace qrx
