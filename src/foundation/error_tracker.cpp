// The error tracker: exit-code precedence, the reporting operations and the
// message dispatcher. Lines, pumping and boxes go through the MessageSink; the
// texts come from the host.
#include "foundation/error_tracker.h"

#include "foundation/error_tracker_host.h"
#include "foundation/error_tracker_system.h"
#include "foundation/message_sink.h"

namespace qrx {
namespace {

// System error codes that make the closing summary carry the restart hint.
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorLockViolation = 33;
// This code and 112 both report a full disk. They set disk_full_seen_ and have no part in the
// sharing-violation flag.
constexpr std::uint32_t kErrorHandleDiskFull = 39;
constexpr std::uint32_t kErrorDiskFull = 112;

}  // namespace

MessageRecord& MessageRecord::AddText(std::u16string_view text) {
  // An empty text still takes a slot. This keeps the file in slot 1 when a report is made without
  // an archive name.
  if (text_count < kSlots) texts[text_count++] = text;
  return *this;
}

MessageRecord& MessageRecord::AddNumber(std::uint32_t number) {
  if (number_count < kSlots) numbers[number_count++] = number;
  return *this;
}

namespace {

// The next non-empty line of `text` from `pos` on; false when none is left.
bool NextSystemErrorLine(std::u16string_view text, std::size_t& pos, std::u16string_view& line) {
  auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  while (pos < text.size() && isBreak(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  std::size_t end = pos;
  while (end < text.size() && !isBreak(text[end])) ++end;
  line = text.substr(pos, end - pos);
  // Left on the line break, which the next call skips together with any that follow: "a\r\n\r\nb"
  // yields "a", then "b".
  pos = end;
  return true;
}

}  // namespace

// The views point into the caller's text, so that text must outlive the returned list.
std::vector<std::u16string_view> SplitSystemErrorLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t pos = 0;
  std::u16string_view line;
  while (NextSystemErrorLine(text, pos, line)) lines.push_back(line);
  return lines;
}

ErrorTracker::ErrorTracker(MessageSink* sink, ErrorTrackerHost* host) : sink_(sink), host_(host) {}

void ErrorTracker::SetSink(MessageSink* sink) { sink_ = sink; }

void ErrorTracker::SetHost(ErrorTrackerHost* host) { host_ = host; }

// Resolved at each use rather than stored, so a null given to SetSink takes effect with the next
// line or box.
MessageSink& ErrorTracker::Sink() const { return sink_ ? *sink_ : DefaultMessageSink(); }

ErrorTrackerHost& ErrorTracker::Host() const { return host_ ? *host_ : UnboundTrackerHost(); }

bool ErrorTracker::Cancelled() const { return Host().IsCancelled(); }

void ErrorTracker::RaiseExitCode(QRX_EXIT code) {
  // The order of reports matters: XC_FATAL after XC_READ leaves XC_READ, but XC_READ after
  // XC_FATAL replaces it.
  switch (code) {
    case XC_WARNING:
    case XC_USER_BREAK:
      if (code_ == XC_SUCCESS) code_ = code;
      break;
    case XC_FATAL:
      if (code_ == XC_SUCCESS || code_ == XC_WARNING) code_ = code;
      break;
    case XC_CRC:
      if (code_ != XC_BAD_PASSWORD) code_ = code;
      break;
    default:
      code_ = code;
      break;
  }
}

void ErrorTracker::AbortWith(QRX_EXIT code) {
  RaiseExitCode(code);
  // Throws the code asked for, not the one stored. A user break after XC_CRC throws XC_USER_BREAK
  // while ExitCode() still answers XC_CRC.
  throw code;
}

void ErrorTracker::ReportCorruptArchive(std::u16string_view archive) {
  ReportMessage(MK_ARCHIVE_CORRUPT, archive);
  RaiseExitCode(XC_CRC);
}

void ErrorTracker::ReportOpenFailure(std::u16string_view archive, std::u16string_view file) {
  ReportMessage(MK_CANNOT_OPEN, archive, file);
  ReportSystemError();
  RaiseExitCode(XC_OPEN);
  // Comes last because it may throw. By then XC_OPEN is stored, and a user break cannot replace
  // it.
  YieldToUser();
}

void ErrorTracker::ReportCreateFailure(std::u16string_view archive, std::u16string_view file) {
  // Read before anything is reported, so that the test sees the error of the failed create. The
  // name is copied into the list because `file` is only a view.
  const std::uint32_t error = LastSystemError();
  if (error == kErrorSharingViolation || error == kErrorLockViolation) locked_files_.emplace_back(file);
  ReportMessage(MK_CANNOT_CREATE, archive, file);
  ReportSystemError();
  RaiseExitCode(XC_CREATE);
}

void ErrorTracker::ReportReadFailure(std::u16string_view archive, std::u16string_view file) {
  ReportMessage(MK_READ_ERROR, archive, file);
  ReportSystemError();
  RaiseExitCode(XC_READ);
}

void ErrorTracker::AbortOnReadFailure(std::u16string_view archive, std::u16string_view file) {
  ReportReadFailure(archive, file);
  // The report has already raised XC_READ, so raising it again changes nothing and this call
  // serves to throw.
  AbortWith(XC_READ);
}

void ErrorTracker::ReportWriteFailure(std::u16string_view archive, std::u16string_view file) {
  ReportMessage(MK_WRITE_ERROR, archive, file);
  ReportSystemError();
  RaiseExitCode(XC_WRITE);
}

void ErrorTracker::AbortOnWriteFailure(std::u16string_view archive, std::u16string_view file) {
  ReportWriteFailure(archive, file);
  AbortWith(XC_WRITE);
}

void ErrorTracker::ReportCloseFailure(std::u16string_view file) {
  ReportMessage(MK_CLOSE_ERROR, file);
  ReportSystemError();
  RaiseExitCode(XC_FATAL);
}

void ErrorTracker::AbortOnSeekFailure(std::u16string_view file) {
  ReportMessage(MK_SEEK_ERROR, file);
  ReportSystemError();
  AbortWith(XC_FATAL);
}

void ErrorTracker::ReportOutOfMemory() {
  ReportMessage(MK_OUT_OF_MEMORY);
  RaiseExitCode(XC_MEMORY);
}

void ErrorTracker::ReportUnknownMethod(std::u16string_view archive, std::u16string_view file) {
  ReportMessage(MK_UNKNOWN_METHOD, archive, file);
  RaiseExitCode(XC_FATAL);
}

bool ErrorTracker::ResolveReadFailure(std::u16string_view) {
  RaiseExitCode(XC_READ);
  return false;
}

bool ErrorTracker::AskRetryWrite(std::u16string_view file) {
  ReportSystemError();
  // Still the write's error, because ReportSystemError puts the code back after its lines. With
  // code 0 it shows no lines and the box gets no system text.
  std::uint32_t savedError = LastSystemError();
  std::u16string text = FormatText(Host().KindText(MK_WRITE_ERROR).format, file);
  std::u16string systemText = savedError != 0 ? SystemErrorText(savedError) : std::u16string();
  if (!systemText.empty()) text += u"\r\n" + systemText;
  int answer = Sink().ShowBox(text, Host().BoxCaption(), kBoxRetryCancelWarning);
  // Showing the box can change the thread's last error. Restoring it lets the caller report the
  // failed write after a Cancel. The exit code is left to the caller too.
  SetLastSystemError(savedError);
  return answer == kBoxAnswerRetry;
}

void ErrorTracker::ReportSystemError() {
  std::uint32_t code = LastSystemError();
  if (code == 0) return;
  std::u16string text = SystemErrorText(code);
  std::size_t pos = 0;
  std::u16string_view line;
  while (NextSystemErrorLine(text, pos, line)) ReportMessage(MK_SYSTEM_TEXT, line);
  // Looking up a code without text sets an error of its own; the caller's stays.
  SetLastSystemError(code);
}

void ErrorTracker::ReportPlainText(const std::u16string& text) {
  ReportMessage(MK_PLAIN_TEXT, text);
  ReportSystemError();
}

void ErrorTracker::ReportMessage(MessageKind kind) { ReportMessage(MessageRecord(kind)); }

void ErrorTracker::ReportMessage(MessageKind kind, std::u16string_view slot0) {
  ReportMessage(MessageRecord(kind).AddText(slot0));
}

void ErrorTracker::ReportMessage(MessageKind kind, std::u16string_view slot0, std::u16string_view slot1) {
  ReportMessage(MessageRecord(kind).AddText(slot0).AddText(slot1));
}

void ErrorTracker::ReportMessage(MessageKind kind, std::u16string_view slot0, std::u16string_view slot1,
                                 std::u16string_view slot2) {
  ReportMessage(MessageRecord(kind).AddText(slot0).AddText(slot1).AddText(slot2));
}

// Kinds with their own handling leave early; the others take their format and argument choice from
// the host's table. Reporting a message never changes the exit code, so callers raise it
// themselves.
void ErrorTracker::ReportMessage(const MessageRecord& record) {
  if (record.kind == MK_COUNT_ONLY) {
    AddMessageLine();
    return;
  }
  if (record.kind == MK_PASSWORD_WRONG_BOX) {
    ShowWrongPasswordBox(record);
    return;
  }
  if (record.kind == MK_UNKNOWN_ENCRYPTION) {
    // The method text is cut to a buffer of 256 units, as the line was always built.
    std::u16string method = FormatText(Host().KindText(MK_UNKNOWN_ENCRYPTION).format, record.texts[1]);
    // 255 units and a terminator fill such a buffer.
    if (method.size() > 255) method.resize(255);
    std::u16string_view format = u"%s: %s";
    ReportErrorLine(format, FormatText(format, method, record.texts[2]));
    return;
  }
  // The plain kinds show slot 0 as it stands: their "format" is the text itself.
  if (record.kind == MK_SYSTEM_TEXT || record.kind == MK_PLAIN_TEXT) {
    // Passing the text as its own format makes an empty text count as "no line". It is not
    // expanded as a format, so a percent sign in it is shown literally.
    ReportErrorLine(record.texts[0], record.texts[0]);
    return;
  }
  const MessageKindText kind = Host().KindText(record.kind);
  const std::u16string_view format = kind.format;
  // Kinds without a text end here, neither shown nor counted.
  if (format.empty()) return;
  std::u16string text;
  // The table picks the slots, so a record may carry more than is shown: for MK_CANNOT_OPEN the
  // archive in slot 0 is passed along but only the file in slot 1 is printed.
  switch (kind.args) {
    case MessageArgs::kNone: text = FormatText(format); break;
    case MessageArgs::kSlot0: text = FormatText(format, record.texts[0]); break;
    case MessageArgs::kSlot1: text = FormatText(format, record.texts[1]); break;
    case MessageArgs::kSlots12: text = FormatText(format, record.texts[1], record.texts[2]); break;
    case MessageArgs::kNumber0: text = FormatText(format, record.numbers[0]); break;
  }
  ReportErrorLine(format, text);
}

void ErrorTracker::ReportErrorLine(std::u16string_view format, std::u16string_view text) {
  // A cancelled run drops the line without counting it or setting the flags below, whereas
  // MK_COUNT_ONLY counts even then.
  if (Cancelled() || format.empty()) return;
  std::uint32_t savedError = LastSystemError();
  // The text is already formatted. Going through "%s" keeps percent signs in file names from being
  // read as placeholders.
  AddMessageLine(u"%s", text);
  if (savedError != 0) {
    // Appending the line may change the last error, and callers such as ReportReadFailure look up
    // its text right after this. The flags below are never cleared once set.
    SetLastSystemError(savedError);
    if (savedError == kErrorSharingViolation || savedError == kErrorLockViolation) {
      sharing_violation_seen_ = true;
    }
    if (savedError == kErrorDiskFull || savedError == kErrorHandleDiskFull) disk_full_seen_ = true;
  }
}

void ErrorTracker::AddMessageLine() { ++reported_message_count_; }

void ErrorTracker::AppendCountedLine(std::u16string_view line) {
  Sink().AppendErrorLine(line);
  ++reported_message_count_;
}

void ErrorTracker::ShowWrongPasswordBox(const MessageRecord& record) {
  Host().ForgetPassword();
  // Without a second text, or with an empty one, the box shows the general wording instead of
  // naming a file. The box adds nothing to the line count.
  std::u16string_view file = record.text_count > 1 ? record.texts[1] : std::u16string_view{};
  std::u16string text = file.empty() ? std::u16string(Host().KindText(MK_PASSWORD_WRONG_BOX).format)
                                     : FormatText(Host().KindText(MK_FILE_PASSWORD_WRONG).format, file);
  Sink().ShowBox(text, Host().BoxCaption(), kBoxOk);
}

void ErrorTracker::YieldToUser() {
  Sink().PumpOneMessage();
  // Tested after pumping, so a cancel caused by the pumped message ends the run in this same call.
  if (Cancelled()) AbortWith(XC_USER_BREAK);
  KeepSystemAwake();
}

ErrorTracker& Errors() {
  // The language makes construction on the first call thread-safe; later changes to the members
  // take no lock.
  static ErrorTracker tracker;
  return tracker;
}

}  // namespace qrx
