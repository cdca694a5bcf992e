// The error tracker: exit-code precedence, the reporting operations and the
// message dispatcher. Lines, pumping and boxes go through the MessageSink.
#include "foundation/error_tracker.h"

#include "foundation/error_tracker_system.h"
#include "foundation/message_sink.h"
#include "localisation/message_text.h"
#include "session/sfx_session.h"

namespace qrx {
namespace {

// Message identifiers of the texts the tracker shows.
constexpr std::uint32_t kIdsUnexpectedEnd = 103;
constexpr std::uint32_t kIdsFileHeaderBroken = 104;
constexpr std::uint32_t kIdsHeaderBroken = 105;
constexpr std::uint32_t kIdsMainHeaderBroken = 106;
constexpr std::uint32_t kIdsCommentBroken = 111;
constexpr std::uint32_t kIdsOutOfMemory = 112;
constexpr std::uint32_t kIdsUnknownMethod = 113;
constexpr std::uint32_t kIdsCannotOpen = 114;
constexpr std::uint32_t kIdsCannotCreate = 120;
constexpr std::uint32_t kIdsCannotMakeDir = 121;
constexpr std::uint32_t kIdsEncryptedCrcFailed = 122;
constexpr std::uint32_t kIdsCrcFailed = 123;
constexpr std::uint32_t kIdsPackedCrcFailed = 124;
constexpr std::uint32_t kIdsWriteError = 131;
constexpr std::uint32_t kIdsReadError = 132;
constexpr std::uint32_t kIdsCloseError = 133;
constexpr std::uint32_t kIdsVolumeAbsent = 134;
constexpr std::uint32_t kIdsBadArchive = 140;
constexpr std::uint32_t kIdsError = 150;
constexpr std::uint32_t kIdsArchiveBroken = 180;
constexpr std::uint32_t kIdsUnknownEncryption = 200;
constexpr std::uint32_t kIdsWrongPassword = 201;
constexpr std::uint32_t kIdsWrongFilePassword = 202;
constexpr std::uint32_t kIdsCopyError = 210;
constexpr std::uint32_t kIdsCannotCreateSymlink = 220;
constexpr std::uint32_t kIdsCannotCreateHardlink = 221;
constexpr std::uint32_t kIdsLinkTargetFirst = 222;
constexpr std::uint32_t kIdsNeedAdmin = 225;
constexpr std::uint32_t kIdsDictionaryMemory = 250;

// System error codes that make the closing summary carry the restart hint.
constexpr std::uint32_t kErrorSharingViolation = 32;
constexpr std::uint32_t kErrorLockViolation = 33;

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
    {MK_CHECKSUM, kIdsCrcFailed, Args::kSlot1},
    {MK_ENCRYPTED_CHECKSUM, kIdsEncryptedCrcFailed, Args::kSlot1},
    {MK_PACKED_CHECKSUM, kIdsPackedCrcFailed, Args::kSlot1},
    {MK_FILE_PASSWORD_WRONG, kIdsWrongFilePassword, Args::kSlot1},
    {MK_OUT_OF_MEMORY, kIdsOutOfMemory, Args::kNone},
    {MK_CANNOT_OPEN, kIdsCannotOpen, Args::kSlot1},
    {MK_CANNOT_CREATE, kIdsCannotCreate, Args::kSlot1},
    {MK_CLOSE_ERROR, kIdsCloseError, Args::kSlot0},
    {MK_SEEK_ERROR, 516, Args::kSlot0},
    {MK_READ_ERROR, kIdsReadError, Args::kSlot1},
    {MK_WRITE_ERROR, kIdsWriteError, Args::kSlot1},
    {MK_COPY_ERROR, kIdsCopyError, Args::kSlots12},
    {MK_CANNOT_CREATE_FOLDER, kIdsCannotMakeDir, Args::kSlot1},
    {MK_CANNOT_CREATE_SYMLINK, kIdsCannotCreateSymlink, Args::kSlot1},
    {MK_CANNOT_CREATE_HARDLINK, kIdsCannotCreateHardlink, Args::kSlot0},
    {MK_LINK_TARGET_FIRST, kIdsLinkTargetFirst, Args::kNone},
    {MK_NEED_ADMIN, kIdsNeedAdmin, Args::kNone},
    {MK_ARCHIVE_CORRUPT, kIdsArchiveBroken, Args::kNone},
    {MK_HEADER_CORRUPT, kIdsHeaderBroken, Args::kNone},
    {MK_MAIN_HEADER_CORRUPT, kIdsMainHeaderBroken, Args::kNone},
    {MK_FILE_HEADER_CORRUPT, kIdsFileHeaderBroken, Args::kSlot1},
    {static_cast<MessageKind>(29), 1135, Args::kNone},
    {static_cast<MessageKind>(30), 1136, Args::kNone},
    {static_cast<MessageKind>(31), 1137, Args::kSlot1},
    {MK_UNKNOWN_METHOD, kIdsUnknownMethod, Args::kSlot1},
    {MK_DICTIONARY_MEMORY, kIdsDictionaryMemory, Args::kNumber0},
    {MK_UNEXPECTED_END, kIdsUnexpectedEnd, Args::kNone},
    {MK_BAD_ARCHIVE, kIdsBadArchive, Args::kNone},
    {MK_COMMENT_CORRUPT, kIdsCommentBroken, Args::kNone},
    {static_cast<MessageKind>(61), 1030, Args::kSlot1},
    {MK_NO_FILES, 835, Args::kNone},
    {MK_VOLUME_ABSENT, kIdsVolumeAbsent, Args::kNone},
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

ErrorTracker::ErrorTracker(SfxSession& session, MessageSink* sink) : session_(session), sink_(sink) {}

void ErrorTracker::SetSink(MessageSink* sink) { sink_ = sink; }

MessageSink& ErrorTracker::Sink() const { return sink_ ? *sink_ : DefaultMessageSink(); }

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
  std::u16string text = FormatText(LoadMessageText(kIdsWriteError), file);
  std::u16string systemText = savedError != 0 ? SystemErrorText(savedError) : std::u16string();
  if (!systemText.empty()) text += u"\r\n" + systemText;
  int answer = Sink().ShowBox(text, LoadMessageText(kIdsError), kBoxRetryCancelWarning);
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
    std::u16string method = FormatText(LoadMessageText(kIdsUnknownEncryption), record.texts[1]);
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
  if (session_.cancelled || format.empty()) return;
  std::uint32_t savedError = LastSystemError();
  AddMessageLine(u"%s", text);
  if (savedError != 0) {
    SetLastSystemError(savedError);
    if (savedError == kErrorSharingViolation || savedError == kErrorLockViolation) {
      session_.sharing_violation_seen = true;
    }
  }
}

void ErrorTracker::AddMessageLine() { ++session_.reported_message_count; }

void ErrorTracker::AppendCountedLine(std::u16string_view line) {
  Sink().AppendErrorLine(line);
  ++session_.reported_message_count;
}

void ErrorTracker::ShowWrongPasswordBox(const MessageRecord& record) {
  session_.archive_password.Clear();
  std::u16string_view file = record.text_count > 1 ? record.texts[1] : std::u16string_view{};
  std::u16string text = file.empty() ? std::u16string(LoadMessageText(kIdsWrongPassword))
                                     : FormatText(LoadMessageText(kIdsWrongFilePassword), file);
  Sink().ShowBox(text, LoadMessageText(kIdsError), kBoxOk);
}

void ErrorTracker::YieldToUser() {
  Sink().PumpOneMessage();
  if (session_.cancelled) AbortWith(XC_USER_BREAK);
  KeepSystemAwake();
}

ErrorTracker& Errors() {
  static ErrorTracker tracker(Session());
  return tracker;
}

}  // namespace qrx
