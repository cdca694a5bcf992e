// The error tracker: exit-code precedence, the reporting operations and the
// message dispatcher. Lines, pumping and boxes go through the MessageSink.
#include "foundation/error_tracker.h"

#include "foundation/error_tracker_host.h"
#include "foundation/error_tracker_system.h"
#include "foundation/message_sink.h"
#include "localisation/message_ids.h"
#include "localisation/message_text.h"

namespace qrx {
namespace {

// System error codes that make the closing summary carry the restart hint.
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorLockViolation = 33;
constexpr std::uint32_t kErrorHandleDiskFull = 39;
constexpr std::uint32_t kErrorDiskFull = 112;

// How the dispatcher shows a kind: its message identifier and which
// arguments fill the text's placeholders.
enum class Args { kNone, kSlot0, kSlot1, kSlots12, kNumber0 };
struct KindText {
  MessageKind kind;
  std::uint32_t id;
  Args args;
};

// Identifiers 516, 835, 1030, 1110 and 1135 to 1137 have no text anywhere,
// so their kinds never show a line; they are listed to keep the table whole.
constexpr KindText kKindTexts[] = {
    {MK_SYSTEM_TEXT, 0, Args::kSlot0},
    {MK_PLAIN_TEXT, 0, Args::kSlot0},
    {MK_CHECKSUM, IDS_EXTRCRCFAILED, Args::kSlot1},
    {MK_ENCRYPTED_CHECKSUM, IDS_ENCRCRCFAILED, Args::kSlot1},
    {MK_PACKED_CHECKSUM, IDS_PACKEDDATACRCFAILED, Args::kSlot1},
    {MK_FILE_PASSWORD_WRONG, IDS_WRONGFILEPASSWORD, Args::kSlot1},
    {MK_OUT_OF_MEMORY, IDS_OUTOFMEMORYERROR, Args::kNone},
    {MK_CANNOT_OPEN, IDS_CANNOTOPEN, Args::kSlot1},
    {MK_CANNOT_CREATE, IDS_CANNOTCREATE, Args::kSlot1},
    {MK_CLOSE_ERROR, IDS_CLOSEERROR, Args::kSlot0},
    {MK_SEEK_ERROR, 516, Args::kSlot0},
    {MK_READ_ERROR, IDS_READERROR, Args::kSlot1},
    {MK_WRITE_ERROR, IDS_WRITEERROR, Args::kSlot1},
    {MK_COPY_ERROR, IDS_COPYERROR, Args::kSlots12},
    {MK_CANNOT_CREATE_FOLDER, IDS_CANNOTMKDIR, Args::kSlot1},
    {MK_CANNOT_CREATE_SYMLINK, IDS_CANNOTCREATELNKS, Args::kSlot1},
    {MK_CANNOT_CREATE_HARDLINK, IDS_CANNOTCREATELNKH, Args::kSlot0},
    {MK_LINK_TARGET_FIRST, IDS_ERRLNKTARGET, Args::kNone},
    {MK_NEED_ADMIN, IDS_NEEDADMIN, Args::kNone},
    {MK_ARCHIVE_CORRUPT, IDS_ARCBROKEN, Args::kNone},
    {MK_HEADER_CORRUPT, IDS_HEADERBROKEN, Args::kNone},
    {MK_MAIN_HEADER_CORRUPT, IDS_MAINHEADERBROKEN, Args::kNone},
    {MK_FILE_HEADER_CORRUPT, IDS_FILEHEADERBROKEN, Args::kSlot1},
    {static_cast<MessageKind>(29), 1135, Args::kNone},
    {static_cast<MessageKind>(30), 1136, Args::kNone},
    {static_cast<MessageKind>(31), 1137, Args::kSlot1},
    {MK_UNKNOWN_METHOD, IDS_UNKNOWNMETHOD, Args::kSlot1},
    {MK_DICTIONARY_MEMORY, IDS_EXTRDICTOUTMEM, Args::kNumber0},
    {MK_UNEXPECTED_END, IDS_UNEXPEOF, Args::kNone},
    {MK_BAD_ARCHIVE, IDS_BADARCHIVE, Args::kNone},
    {MK_COMMENT_CORRUPT, IDS_CMTBROKEN, Args::kNone},
    {static_cast<MessageKind>(61), 1030, Args::kSlot1},
    {MK_NO_FILES, 835, Args::kNone},
    {MK_VOLUME_ABSENT, IDS_CANNOTFINDVOL, Args::kNone},
    {static_cast<MessageKind>(120), 1110, Args::kNone},
};

const KindText* FindKind(MessageKind kind) {
  for (const KindText& k : kKindTexts) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

}  // namespace

MessageRecord& MessageRecord::AddText(std::u16string_view text) {
  if (text_count < kSlots) texts[text_count++] = text;
  return *this;
}

MessageRecord& MessageRecord::AddNumber(std::uint32_t number) {
  if (number_count < kSlots) numbers[number_count++] = number;
  return *this;
}

std::vector<std::u16string_view> SplitSystemErrorLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  auto isBreak = [](char16_t c) { return c == u'\r' || c == u'\n'; };
  std::size_t pos = 0;
  while (true) {
    while (pos < text.size() && isBreak(text[pos])) ++pos;
    if (pos >= text.size()) break;
    std::size_t end = pos;
    while (end < text.size() && !isBreak(text[end])) ++end;
    lines.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return lines;
}

ErrorTracker::ErrorTracker(MessageSink* sink, ErrorTrackerHost* host) : sink_(sink), host_(host) {}

void ErrorTracker::SetSink(MessageSink* sink) { sink_ = sink; }

void ErrorTracker::SetHost(ErrorTrackerHost* host) { host_ = host; }

MessageSink& ErrorTracker::Sink() const { return sink_ ? *sink_ : DefaultMessageSink(); }

bool ErrorTracker::Cancelled() const { return host_ && host_->IsCancelled(); }

void ErrorTracker::RaiseExitCode(QRX_EXIT code) {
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
  YieldToUser();
}

void ErrorTracker::ReportCreateFailure(std::u16string_view archive, std::u16string_view file) {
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
  std::uint32_t savedError = LastSystemError();
  std::u16string text = FormatText(LoadMessageText(IDS_WRITEERROR), file);
  std::u16string systemText = savedError != 0 ? SystemErrorText(savedError) : std::u16string();
  if (!systemText.empty()) text += u"\r\n" + systemText;
  int answer = Sink().ShowBox(text, LoadMessageText(IDS_ERROR), kBoxRetryCancelWarning);
  SetLastSystemError(savedError);
  return answer == kBoxAnswerRetry;
}

void ErrorTracker::ReportSystemError() {
  std::uint32_t code = LastSystemError();
  if (code == 0) return;
  std::u16string text = SystemErrorText(code);
  for (std::u16string_view line : SplitSystemErrorLines(text)) ReportMessage(MK_SYSTEM_TEXT, line);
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
    std::u16string method = FormatText(LoadMessageText(IDS_UNKENCMETHOD), record.texts[1]);
    if (method.size() > 255) method.resize(255);
    std::u16string_view format = u"%s: %s";
    ReportErrorLine(format, FormatText(format, method, record.texts[2]));
    return;
  }
  const KindText* kind = FindKind(record.kind);
  if (!kind) return;
  // The plain kinds show slot 0 as it stands: their "format" is the text itself.
  if (kind->id == 0) {
    ReportErrorLine(record.texts[0], record.texts[0]);
    return;
  }
  std::u16string_view format = LoadMessageText(kind->id);
  if (format.empty()) return;
  std::u16string text;
  switch (kind->args) {
    case Args::kNone: text = FormatText(format); break;
    case Args::kSlot0: text = FormatText(format, record.texts[0]); break;
    case Args::kSlot1: text = FormatText(format, record.texts[1]); break;
    case Args::kSlots12: text = FormatText(format, record.texts[1], record.texts[2]); break;
    case Args::kNumber0: text = FormatText(format, record.numbers[0]); break;
  }
  ReportErrorLine(format, text);
}

void ErrorTracker::ReportErrorLine(std::u16string_view format, std::u16string_view text) {
  if (Cancelled() || format.empty()) return;
  std::uint32_t savedError = LastSystemError();
  AddMessageLine(u"%s", text);
  if (savedError != 0) {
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
  if (host_) host_->ForgetPassword();
  std::u16string_view file = record.text_count > 1 ? record.texts[1] : std::u16string_view{};
  std::u16string text = file.empty() ? std::u16string(LoadMessageText(IDS_WRONGPASSWORD))
                                     : FormatText(LoadMessageText(IDS_WRONGFILEPASSWORD), file);
  Sink().ShowBox(text, LoadMessageText(IDS_ERROR), kBoxOk);
}

void ErrorTracker::YieldToUser() {
  Sink().PumpOneMessage();
  if (Cancelled()) AbortWith(XC_USER_BREAK);
  KeepSystemAwake();
}

ErrorTracker& Errors() {
  static ErrorTracker tracker;
  return tracker;
}

}  // namespace qrx
