// The process-wide error state: the exit code with its precedence rules, the
// reporting operations every layer calls, and the dispatcher that turns a
// message kind and its arguments into one localised line for the main
// dialog's message area (through a MessageSink). Low layers never show
// anything themselves; they report here and throw QRX_EXIT when they cannot go
// on.
//
// The tracker keeps its own line count and sharing-violation flag; the cancel
// flag and the archive password belong to the run and are reached through an
// ErrorTrackerHost.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/exit_codes.h"
#include "foundation/text_format.h"

namespace qrx {

class ErrorTrackerHost;
class MessageSink;

// The kinds of report. The dispatcher shows the message text named in the
// comment (the host gives it: localisation/tracker_texts.cpp holds the
// table); slot n means text argument n fills the %s of that text.
enum MessageKind : std::uint32_t {
  MK_SYSTEM_TEXT = 0,              // slot 0 as it stands (one line of a system error text)
  MK_PLAIN_TEXT = 1,               // slot 0 as it stands
  MK_COUNT_ONLY = 2,               // no line; only counts
  MK_CHECKSUM = 3,                 // IDS_EXTRCRCFAILED, slot 1
  MK_ENCRYPTED_CHECKSUM = 4,       // IDS_ENCRCRCFAILED, slot 1
  MK_PACKED_CHECKSUM = 5,          // IDS_PACKEDDATACRCFAILED, slot 1
  MK_FILE_PASSWORD_WRONG = 6,      // IDS_WRONGFILEPASSWORD, slot 1
  MK_OUT_OF_MEMORY = 7,            // IDS_OUTOFMEMORYERROR
  MK_CANNOT_OPEN = 8,              // IDS_CANNOTOPEN, slot 1
  MK_CANNOT_CREATE = 9,            // IDS_CANNOTCREATE, slot 1
  MK_CLOSE_ERROR = 10,             // IDS_CLOSEERROR (no placeholder)
  MK_SEEK_ERROR = 11,              // identifier 516: no text, no line
  MK_READ_ERROR = 12,              // IDS_READERROR, slot 1
  MK_WRITE_ERROR = 13,             // IDS_WRITEERROR, slot 1
  MK_COPY_ERROR = 18,              // IDS_COPYERROR, slots 1 and 2
  MK_CANNOT_CREATE_FOLDER = 20,    // IDS_CANNOTMKDIR, slot 1
  MK_CANNOT_CREATE_SYMLINK = 21,   // IDS_CANNOTCREATELNKS, slot 1
  MK_CANNOT_CREATE_HARDLINK = 22,  // IDS_CANNOTCREATELNKH, slot 0
  MK_LINK_TARGET_FIRST = 23,       // IDS_ERRLNKTARGET
  MK_NEED_ADMIN = 24,              // IDS_NEEDADMIN
  MK_ARCHIVE_CORRUPT = 25,         // IDS_ARCBROKEN
  MK_HEADER_CORRUPT = 26,          // IDS_HEADERBROKEN
  MK_MAIN_HEADER_CORRUPT = 27,     // IDS_MAINHEADERBROKEN
  MK_FILE_HEADER_CORRUPT = 28,     // IDS_FILEHEADERBROKEN, slot 1
  // 29, 30 and 31 have no name: identifiers 1135 to 1137, no text.
  MK_UNKNOWN_METHOD = 33,          // IDS_UNKNOWNMETHOD, slot 1
  MK_UNKNOWN_ENCRYPTION = 34,      // IDS_UNKENCMETHOD with slot 1, then "%s: %s" with slot 2
  MK_DICTIONARY_MEMORY = 42,       // IDS_EXTRDICTOUTMEM, number 0
  MK_UNEXPECTED_END = 57,          // IDS_UNEXPEOF
  MK_BAD_ARCHIVE = 59,             // IDS_BADARCHIVE
  MK_COMMENT_CORRUPT = 60,         // IDS_CMTBROKEN
  // 61 has no name: identifier 1030, no text.
  MK_NO_FILES = 70,                // identifier 835: no text, no line
  MK_VOLUME_ABSENT = 71,           // IDS_CANNOTFINDVOL
  // 120 has no name: identifier 1110, no text.
  MK_PASSWORD_WRONG_BOX = 136,     // a modal box, not a line; slot 1 optional
  MK_LINK_IN_DESTINATION = 140,    // IDS_LINKINDESTINATION, slot 1 (the link met on the way to an output name)
};

// One report for ReportMessage. By convention slot 0 holds the archive's name
// (shown only by the kinds that print slot 0) and slot 1 the file concerned.
// The texts are views: they must outlive the ReportMessage call only.
struct MessageRecord {
  static constexpr std::uint32_t kSlots = 8;

  std::array<std::u16string_view, kSlots> texts{};
  std::array<std::uint32_t, kSlots> numbers{};
  std::uint32_t text_count = 0;
  std::uint32_t number_count = 0;
  MessageKind kind = MK_SYSTEM_TEXT;

  explicit MessageRecord(MessageKind k) : kind(k) {}
  // Fills the next text slot; a ninth text is ignored.
  MessageRecord& AddText(std::u16string_view text);
  // Fills the next numeric slot; a ninth number is ignored.
  MessageRecord& AddNumber(std::uint32_t number);
};

// Splits a system error text into its non-empty lines (runs of characters
// between carriage returns and line feeds), in order.
std::vector<std::u16string_view> SplitSystemErrorLines(std::u16string_view text);

class ErrorTracker {
 public:
  // A null sink means DefaultMessageSink(); a null host means
  // UnboundTrackerHost(): a run that is never cancelled and holds no
  // password, with the texts of the language in force.
  explicit ErrorTracker(MessageSink* sink = nullptr, ErrorTrackerHost* host = nullptr);

  // The sink the lines, pumping and boxes go to; null restores the default.
  void SetSink(MessageSink* sink);
  // The run's cancel flag, password and texts; null unbinds.
  void SetHost(ErrorTrackerHost* host);

  // The current exit code.
  QRX_EXIT ExitCode() const { return code_; }
  // How many lines were reported or counted (AddMessageLine); the main dialog
  // keeps itself open on its error summary when this is not zero.
  std::int32_t ReportedMessageCount() const { return reported_message_count_; }
  // Whether a reported line followed a sharing or lock violation, which adds
  // the restart hint to the error summary.
  bool SharingViolationSeen() const { return sharing_violation_seen_; }
  // Whether a failure was reported while the system said the disk is full.
  bool DiskFullSeen() const { return disk_full_seen_; }
  // The files that could not be created because another program holds them
  // open (a sharing or lock violation), in the order reported.
  const std::vector<std::u16string>& LockedFiles() const { return locked_files_; }

  // Applies the precedence rule: XC_WARNING and XC_USER_BREAK are stored only
  // over XC_SUCCESS; XC_FATAL only over XC_SUCCESS or XC_WARNING; XC_CRC over
  // anything but XC_BAD_PASSWORD; every other code (XC_SUCCESS included)
  // overwrites. Among 5 to 12 the latest wins. (The other exit-code rules are
  // listed in foundation/exit_codes.h.)
  void RaiseExitCode(QRX_EXIT code);
  // RaiseExitCode(code), then throws `code` (for every code, XC_USER_BREAK too).
  [[noreturn]] void AbortWith(QRX_EXIT code);

  // The reporting operations. Where an archive name comes first it may be
  // left out; it is context only and is not shown.
  void ReportCorruptArchive(std::u16string_view archive = {});                         // line, XC_CRC
  void ReportOpenFailure(std::u16string_view file) { ReportOpenFailure({}, file); }
  void ReportOpenFailure(std::u16string_view archive, std::u16string_view file);      // line, system error, XC_OPEN, YieldToUser
  void ReportCreateFailure(std::u16string_view file) { ReportCreateFailure({}, file); }
  void ReportCreateFailure(std::u16string_view archive, std::u16string_view file);    // line, system error, XC_CREATE
  void ReportReadFailure(std::u16string_view file) { ReportReadFailure({}, file); }
  void ReportReadFailure(std::u16string_view archive, std::u16string_view file);      // line, system error, XC_READ
  [[noreturn]] void AbortOnReadFailure(std::u16string_view file) { AbortOnReadFailure({}, file); }
  [[noreturn]] void AbortOnReadFailure(std::u16string_view archive, std::u16string_view file);
  void ReportWriteFailure(std::u16string_view file) { ReportWriteFailure({}, file); }
  void ReportWriteFailure(std::u16string_view archive, std::u16string_view file);     // line, system error, XC_WRITE
  [[noreturn]] void AbortOnWriteFailure(std::u16string_view file) { AbortOnWriteFailure({}, file); }
  [[noreturn]] void AbortOnWriteFailure(std::u16string_view archive, std::u16string_view file);
  void ReportCloseFailure(std::u16string_view file);                                  // line, system error, XC_FATAL
  [[noreturn]] void AbortOnSeekFailure(std::u16string_view file);                    // system error lines only, throws XC_FATAL
  void ReportOutOfMemory();                                                           // line, XC_MEMORY
  void ReportUnknownMethod(std::u16string_view file) { ReportUnknownMethod({}, file); }
  void ReportUnknownMethod(std::u16string_view archive, std::u16string_view file);    // line only, XC_FATAL

  // A read of an open file failed: shows nothing, sets XC_READ and answers
  // false, meaning reading of this file is to stop (never "retry").
  bool ResolveReadFailure(std::u16string_view file);
  // A write failed: reports the system error lines, then asks in a Retry /
  // Cancel box. True when the user chose Retry.
  bool AskRetryWrite(std::u16string_view file);

  // Shows the thread's last system error text, one line per line of text.
  void ReportSystemError();

  // Formats a plain text, reports it as MK_PLAIN_TEXT, then the system error.
  template <class... Args>
  void ReportText(std::u16string_view format, const Args&... args) {
    ReportPlainText(FormatText(format, args...));
  }

  // The dispatcher, and its shortcuts from a kind and up to three texts.
  void ReportMessage(const MessageRecord& record);
  void ReportMessage(MessageKind kind);
  void ReportMessage(MessageKind kind, std::u16string_view slot0);
  void ReportMessage(MessageKind kind, std::u16string_view slot0, std::u16string_view slot1);
  void ReportMessage(MessageKind kind, std::u16string_view slot0, std::u16string_view slot1,
                     std::u16string_view slot2);

  // Pumps one pending window message; throws XC_USER_BREAK (through
  // AbortWith) when the run is cancelled, otherwise keeps the system awake.
  void YieldToUser();

  // With no format: only counts. With an empty format: nothing. Otherwise
  // formats a line, appends it to the message area and counts it.
  void AddMessageLine();
  template <class... Args>
  void AddMessageLine(std::u16string_view format, const Args&... args) {
    if (format.empty()) return;
    AppendCountedLine(FormatText(format, args...));
  }

 private:
  MessageSink& Sink() const;
  ErrorTrackerHost& Host() const;
  bool Cancelled() const;
  // The error-line step: nothing when cancelled or the format is empty;
  // otherwise appends the line, keeping the last system error intact.
  void ReportErrorLine(std::u16string_view format, std::u16string_view text);
  void AppendCountedLine(std::u16string_view line);
  void ReportPlainText(const std::u16string& text);
  void ShowWrongPasswordBox(const MessageRecord& record);

  MessageSink* sink_;
  ErrorTrackerHost* host_;
  QRX_EXIT code_ = XC_SUCCESS;
  std::int32_t reported_message_count_ = 0;
  bool sharing_violation_seen_ = false;
  bool disk_full_seen_ = false;
  std::vector<std::u16string> locked_files_;
};

// The process's one error tracker, created on first use with the default
// sink and no host, and kept until the process ends.
ErrorTracker& Errors();

}  // namespace qrx
