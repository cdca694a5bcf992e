#include "startup/main_routine_rules.h"

#include "foundation/error_tracker.h"
#include "foundation/text_char_class.h"
#include "foundation/text_format.h"
#include "session/sfx_session.h"

namespace qrx {

std::u16string FormatStartTime(const StartTimeFields& t) {
  return FormatText(u"%4d-%02d-%02d-%02d-%02d-%02d-%03d", t.year, t.month, t.day, t.hour, t.minute, t.second,
                    t.milliseconds);
}

bool IsRemovableTempFolder(std::u16string_view folder) {
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.remove_suffix(1);
  // "C:\Temp\qrxsfx0\" is judged by "qrxsfx0" and passes; a path of separators only leaves an
  // empty name and fails.
  std::size_t slash = folder.find_last_of(u"\\/");
  std::u16string_view last = slash == std::u16string_view::npos ? folder : folder.substr(slash + 1);
  constexpr std::u16string_view kPrefix = u"QrxSFX";
  return last.size() >= kPrefix.size() && EqualsAsciiNoCase(last.substr(0, kPrefix.size()), kPrefix);
}

bool MayRemoveTempFolder(const SfxSession& session) {
  return session.temp_folder_created && !session.temp_folder.empty() && IsRemovableTempFolder(session.temp_folder);
}

void ApplyCancelRule(ErrorTracker& tracker, const SfxSession& session) {
  // A cancel replaces only success, so an error recorded earlier keeps its code.
  if (tracker.ExitCode() == XC_SUCCESS && session.cancelled) tracker.RaiseExitCode(XC_USER_BREAK);
}

std::uint32_t FinalExitCode(std::uint32_t trackerCode, const SfxSession& session) {
  if (!session.setup_code_enabled) return trackerCode;
  const std::int32_t offset = session.setup_code_offset;
  // A known setup code of 3 with offset 100 gives 103, and a negative offset is ignored. Without
  // one, tracker code 2 with offset -100 gives 102, and a positive offset is ignored.
  if (session.setup_exit_code_known) {
    std::uint32_t code = session.setup_exit_code;
    if (offset > 0) code += static_cast<std::uint32_t>(offset);
    return code;
  }
  // The magnitude of a negative offset, computed without overflowing INT32_MIN.
  if (offset < 0) return trackerCode + (0u - static_cast<std::uint32_t>(offset));
  return trackerCode;
}

bool EndsInRollBack(std::uint32_t trackerCode) {
  switch (trackerCode) {
    case XC_FATAL:
    case XC_WRITE:
    case XC_BAD_REQUEST:
    case XC_MEMORY:
    case XC_NO_FILES:
    case XC_READ:
    case XC_USER_BREAK:
    case XC_NEEDS_ELEVATION:
      return true;
    default:
      return false;
  }
}

bool TakesBackInstallation(std::uint32_t trackerCode, const SfxSession& session) {
  // The dialog is finished once the run has shown its outcome; an engine that
  // ended by an exception leaves it finished too, and its run is a failed one.
  const bool runOver = session.finished && !session.archive_unusable;
  if (session.overwrite_prompt_cancelled || (session.cancelled && !runOver)) return true;
  if (trackerCode == XC_USER_BREAK) return false;  // only a finished window was cancelled
  return EndsInRollBack(trackerCode);
}

std::uint32_t InstallerFamilyCode(std::uint32_t code, const InstallerFamilyFacts& facts) {
  constexpr std::uint32_t kDiskFull = 112, kUserExit = 1602, kInstallFailure = 1603, kRestartInitiated = 1641,
                          kRestartRequired = 3010;
  switch (code) {
    case XC_SUCCESS: return facts.restart_needed ? kRestartRequired : XC_SUCCESS;
    case XC_USER_BREAK: return kUserExit;
    case XC_NEEDS_ELEVATION:
    case kDiskFull:
    case kUserExit:
    case kInstallFailure:
    case kRestartInitiated:
    case kRestartRequired:
      return code;
    default:
      return facts.disk_full ? kDiskFull : kInstallFailure;
  }
}

}  // namespace qrx
