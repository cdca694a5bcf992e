/*
 * Drives ErrorTracker through its reporting, aborting and asking calls and checks what reaches the
 * user and what the caller gets back. A test sets the last system error and the session's
 * cancelled flag, makes a tracker call, then compares the lines and boxes the recording sink
 * caught, the message count and the exit code. The tracker sees the cancelled flag and the archive
 * password through the host, which wraps the session. The last system error lives outside these
 * objects, so it has to be set before the call that is meant to read it. The last part checks how
 * system error text is cut into lines.
 */
#include "foundation/error_tracker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "foundation/error_tracker_system.h"
#include "session/session_tracker_host.h"
#include "session/sfx_session.h"
#include "recording_sink.h"

namespace qrx {
namespace {

using Lines = std::vector<std::u16string>;

// The member order matters: the host is built from the session, and the tracker takes the
// addresses of the sink and the host, so each must be declared before its user and outlive it.
class ErrorTrackerTest : public ::testing::Test {
 protected:
  // The last system error is not part of the fixture and would carry over from an earlier test. A
  // leftover ENOENT would add a system text line where a test such as the open failure expects one
  // line only.
  void SetUp() override { SetLastSystemError(0); }

  SfxSession session;
  SessionTrackerHost host{session};
  test::RecordingSink sink;
  ErrorTracker tracker{&sink, &host};
};

// The codes in raised are raised from left to right on one tracker; expected is the exit code left
// at the end.
struct PrecedenceCase {
  std::vector<QRX_EXIT> raised;
  QRX_EXIT expected;
};

TEST_F(ErrorTrackerTest, PrecedenceKeepsOrReplacesByTheFixedRules) {
  // As the rows show, a warning replaces only success, a fatal code replaces a warning but not a
  // specific error or a user break, and a user break does not replace a warning. A checksum code
  // replaces fatal and user break but not a bad password. In row two both XC_CRC raises leave
  // XC_BAD_PASSWORD standing, then XC_WRITE replaces it. Even XC_SUCCESS overwrites an earlier
  // XC_WRITE.
  const PrecedenceCase cases[] = {
      {{XC_BAD_PASSWORD, XC_CRC, XC_CRC}, XC_BAD_PASSWORD},
      {{XC_BAD_PASSWORD, XC_CRC, XC_CRC, XC_WRITE}, XC_WRITE},
      {{XC_CREATE, XC_WARNING}, XC_CREATE},
      {{XC_CREATE, XC_FATAL}, XC_CREATE},
      {{XC_FATAL, XC_CREATE}, XC_CREATE},
      {{XC_WARNING, XC_FATAL}, XC_FATAL},
      {{XC_USER_BREAK, XC_FATAL}, XC_USER_BREAK},
      {{XC_WARNING, XC_USER_BREAK}, XC_WARNING},
      {{XC_USER_BREAK, XC_WARNING}, XC_USER_BREAK},
      {{XC_FATAL, XC_CRC}, XC_CRC},
      {{XC_CRC, XC_FATAL}, XC_CRC},
      {{XC_CRC, XC_WARNING}, XC_CRC},
      {{XC_USER_BREAK, XC_CRC}, XC_CRC},
      {{XC_OPEN, XC_READ}, XC_READ},
      {{XC_READ, XC_OPEN}, XC_OPEN},
      {{XC_MEMORY, XC_NO_FILES, XC_BAD_REQUEST}, XC_BAD_REQUEST},
      {{XC_WRITE, XC_SUCCESS}, XC_SUCCESS},
      {{XC_SUCCESS, XC_WARNING}, XC_WARNING},
  };
  for (const PrecedenceCase& c : cases) {
    // The exit code builds up inside a tracker, so each row needs a new one that starts at
    // success.
    ErrorTracker fresh(&sink, &host);
    for (QRX_EXIT code : c.raised) fresh.RaiseExitCode(code);
    // Lists the raised codes as numbers, so that a failed row can be told from the others.
    std::string trace;
    for (QRX_EXIT code : c.raised) trace += std::to_string(code) + " ";
    EXPECT_EQ(fresh.ExitCode(), c.expected) << "after " << trace;
  }
}

TEST_F(ErrorTrackerTest, AbortWithRaisesThenThrowsEveryCode) {
  for (QRX_EXIT code : {XC_FATAL, XC_USER_BREAK, XC_READ}) {
    ErrorTracker fresh(&sink, &host);
    try {
      fresh.AbortWith(code);
      // Reached only if AbortWith returns; FAIL then leaves the test function.
      FAIL() << "no throw for " << code;
    } catch (QRX_EXIT thrown) {
      EXPECT_EQ(thrown, code);
      // Each code starts against success here, so the stored code and the thrown one agree.
      EXPECT_EQ(fresh.ExitCode(), code);
    }
  }
  // The thrown value is the code asked for even when precedence keeps an older one.
  tracker.RaiseExitCode(XC_CREATE);
  try {
    tracker.AbortWith(XC_USER_BREAK);
  } catch (QRX_EXIT thrown) {
    EXPECT_EQ(thrown, XC_USER_BREAK);
  }
  // The throw tells the caller XC_USER_BREAK while the tracker still holds XC_CREATE, because a
  // user break does not displace a specific error.
  EXPECT_EQ(tracker.ExitCode(), XC_CREATE);
}

// The kind is a raw number so that rows can also hold values with no enumerator, such as 9999. The
// texts fill the record's slots in order, starting at slot 0.
struct KindCase {
  std::uint32_t kind;
  std::vector<std::u16string> texts;
  std::u16string expected;  // empty: no line and no count
};

TEST_F(ErrorTrackerTest, DispatcherShowsEachKindsTextWithItsSlots) {
  // Slot 0 is often the archive name and is then not shown: {arc, o.txt} gives "Cannot open
  // o.txt". The hard link row does show slot 0, and the copy and encryption rows show slots 1 and
  // 2. Plain text is not treated as a format, so "100% done %s" comes out unchanged.
  const KindCase cases[] = {
      {MK_SYSTEM_TEXT, {u"Access is denied."}, u"Access is denied."},
      {MK_PLAIN_TEXT, {u"100% done %s"}, u"100% done %s"},
      {MK_CHECKSUM, {u"arc.exe", u"a.txt"}, u"Checksum error in a.txt"},
      {MK_ENCRYPTED_CHECKSUM, {u"arc", u"s.bin"},
       u"Checksum error in the encrypted file s.bin. Corrupt file or wrong password."},
      {MK_PACKED_CHECKSUM, {u"arc", u"p"}, u"Packed data checksum error in p"},
      {MK_FILE_PASSWORD_WRONG, {u"arc", u"f"}, u"Incorrect password for f"},
      {MK_OUT_OF_MEMORY, {}, u"Not enough memory"},
      {MK_CANNOT_OPEN, {u"arc", u"o.txt"}, u"Cannot open o.txt"},
      {MK_CANNOT_CREATE, {u"arc", u"c.txt"}, u"Cannot create c.txt"},
      {MK_CLOSE_ERROR, {u"x.txt"}, u"File close error"},
      {MK_READ_ERROR, {u"arc", u"r"}, u"Read error in the file r"},
      {MK_WRITE_ERROR, {u"arc", u"w"}, u"Write error in the file w"},
      {MK_COPY_ERROR, {u"arc", u"from", u"to"}, u"Cannot copy from to to."},
      {MK_CANNOT_CREATE_FOLDER, {u"arc", u"dir"}, u"Cannot create folder dir"},
      {MK_CANNOT_CREATE_SYMLINK, {u"arc", u"l"}, u"Cannot create symbolic link l"},
      {MK_CANNOT_CREATE_HARDLINK, {u"h0", u"h1"}, u"Cannot create hard link h0"},
      {MK_LINK_TARGET_FIRST, {}, u"You need to unpack the link target first"},
      {MK_NEED_ADMIN, {}, u"You may need to run this self-extracting archive as administrator"},
      {MK_ARCHIVE_CORRUPT, {u"arc"}, u"The archive is corrupt"},
      {MK_HEADER_CORRUPT, {}, u"Corrupt header is found"},
      {MK_MAIN_HEADER_CORRUPT, {}, u"Main archive header is corrupt"},
      {MK_FILE_HEADER_CORRUPT, {u"arc", u"f"}, u"The file \"f\" header is corrupt"},
      {MK_UNKNOWN_METHOD, {u"arc", u"m"}, u"Unknown method in m"},
      {MK_UNKNOWN_ENCRYPTION, {u"arc", u"e", u"AES-512"}, u"Unknown encryption method in e: AES-512"},
      {MK_UNEXPECTED_END, {}, u"Unexpected end of archive"},
      {MK_BAD_ARCHIVE, {}, u"The archive is either in unknown format or damaged"},
      {MK_COMMENT_CORRUPT, {}, u"The archive comment is corrupt"},
      {MK_VOLUME_ABSENT, {}, u"The required volume is absent"},
      // Kinds whose identifiers have no text, and kinds not in the table.
      {MK_SEEK_ERROR, {u"s"}, u""},
      {29, {}, u""},
      {30, {}, u""},
      {31, {u"arc", u"f"}, u""},
      {61, {u"arc", u"f"}, u""},
      {MK_NO_FILES, {}, u""},
      {120, {}, u""},
      {14, {u"arc", u"f"}, u""},
      {9999, {u"arc", u"f"}, u""},
      // An empty system or plain text makes no line.
      {MK_SYSTEM_TEXT, {u""}, u""},
  };
  for (const KindCase& c : cases) {
    test::RecordingSink recorder;
    ErrorTracker t(&recorder, &host);
    MessageRecord record(static_cast<MessageKind>(c.kind));
    for (const std::u16string& text : c.texts) record.AddText(text);
    t.ReportMessage(record);
    // One expected line also means a count of one, and no line a count of zero, so the same list
    // serves both checks.
    Lines expected = c.expected.empty() ? Lines{} : Lines{c.expected};
    EXPECT_EQ(recorder.lines, expected) << "kind " << c.kind;
    EXPECT_EQ(t.ReportedMessageCount(), static_cast<int>(expected.size())) << "kind " << c.kind;
    EXPECT_TRUE(recorder.boxes.empty());
  }
}

TEST_F(ErrorTrackerTest, DictionaryMemoryTakesNumberZero) {
  // Two numbers are added but only the first is shown: the text says 4 GB and the 7 does not
  // appear.
  tracker.ReportMessage(MessageRecord(MK_DICTIONARY_MEMORY).AddNumber(4).AddNumber(7));
  EXPECT_EQ(sink.lines,
            Lines{u"Not enough memory to unpack the archive with 4 GB compression dictionary."});
}

TEST_F(ErrorTrackerTest, RecordIgnoresANinthText) {
  // A record holds eight texts. The extra one is dropped and does not overwrite the last slot,
  // which is why texts[7] must still be "t".
  MessageRecord record(MK_PLAIN_TEXT);
  for (int i = 0; i < 9; ++i) record.AddText(i == 8 ? u"ninth" : u"t");
  EXPECT_EQ(record.text_count, 8u);
  EXPECT_EQ(record.texts[7], u"t");
}

TEST_F(ErrorTrackerTest, CancelStopsLinesButNotCodesOrCountOnly) {
  session.cancelled = true;
  tracker.ReportCreateFailure(u"arc", u"c.txt");
  tracker.ReportCorruptArchive();
  tracker.ReportMessage(MK_COUNT_ONLY);
  tracker.AddMessageLine(u"%s", u"direct");  // the line writer itself does not look at the flag
  EXPECT_EQ(sink.lines, Lines{u"direct"});
  // The two are the count-only message and the direct line. The create and corrupt-archive
  // messages were suppressed by the flag, so they are not counted either.
  EXPECT_EQ(tracker.ReportedMessageCount(), 2);
  // Raising codes does not depend on the flag, so the run still ends with an error code although
  // neither report was shown.
  EXPECT_EQ(tracker.ExitCode(), XC_CRC);
}

TEST_F(ErrorTrackerTest, AddMessageLineWithoutFormatCountsAndEmptyFormatDoesNothing) {
  // Without a format the call writes no line but adds one to the count; the empty format below
  // does neither. Together with the formatted line that makes two.
  tracker.AddMessageLine();
  tracker.AddMessageLine(u"");
  tracker.AddMessageLine(u"%s of %u", u"one", 2u);
  EXPECT_EQ(sink.lines, Lines{u"one of 2"});
  EXPECT_EQ(tracker.ReportedMessageCount(), 2);
}

TEST_F(ErrorTrackerTest, ReportingKeepsTheLastSystemErrorAndNotesSharingViolations) {
  SetLastSystemError(5);
  tracker.ReportMessage(MK_CANNOT_CREATE, u"arc", u"f");
  // A caller can still read the cause of the failure after the message has been written.
  EXPECT_EQ(LastSystemError(), 5u);
  EXPECT_FALSE(tracker.SharingViolationSeen());

  for (std::uint32_t code : {32u, 33u}) {
    // A new tracker for each code keeps the flag set by 32 from satisfying the check for 33.
    ErrorTracker t(&sink, &host);
    SetLastSystemError(code);
    t.ReportMessage(MK_CANNOT_CREATE, u"arc", u"f");
    EXPECT_EQ(LastSystemError(), code);
    EXPECT_TRUE(t.SharingViolationSeen()) << code;
  }
}

TEST_F(ErrorTrackerTest, SharingViolationIsNotNotedWithoutALine) {
  // The flag is noted along with a written line. Cancelling suppresses the line, so even code 32
  // leaves no trace.
  session.cancelled = true;
  SetLastSystemError(32);
  tracker.ReportMessage(MK_CANNOT_CREATE, u"arc", u"f");
  EXPECT_FALSE(tracker.SharingViolationSeen());
}

TEST_F(ErrorTrackerTest, FailureReportsAddTheSystemErrorLines) {
  const std::u16string systemText = SystemErrorText(ENOENT);
  // An empty system text would add no line, and the list below would then fail for a reason
  // unrelated to the reports.
  ASSERT_FALSE(systemText.empty());
  // Set once for all four reports, so the second to fourth also prove that reporting leaves the
  // error in place.
  SetLastSystemError(ENOENT);
  tracker.ReportCreateFailure(u"arc", u"c.txt");
  tracker.ReportReadFailure(u"r.txt");
  tracker.ReportWriteFailure(u"arc", u"w.txt");
  tracker.ReportCloseFailure(u"x.txt");
  EXPECT_EQ(sink.lines, (Lines{u"Cannot create c.txt", systemText, u"Read error in the file r.txt", systemText,
                               u"Write error in the file w.txt", systemText, u"File close error", systemText}));
  // System text lines count as messages too: four reports with two lines each make eight.
  EXPECT_EQ(tracker.ReportedMessageCount(), 8);
  EXPECT_EQ(tracker.ExitCode(), XC_WRITE);  // XC_FATAL does not replace XC_WRITE
}

TEST_F(ErrorTrackerTest, ReportsWithoutSystemErrorAddNoSystemLines) {
  tracker.ReportOutOfMemory();
  tracker.ReportUnknownMethod(u"arc", u"m.bin");
  EXPECT_EQ(sink.lines, (Lines{u"Not enough memory", u"Unknown method in m.bin"}));
  // The second report leaves XC_MEMORY in place.
  EXPECT_EQ(tracker.ExitCode(), XC_MEMORY);
}

TEST_F(ErrorTrackerTest, AbortingReportsThrowAfterTheirLines) {
  SetLastSystemError(ENOENT);
  EXPECT_THROW(tracker.AbortOnReadFailure(u"arc", u"r"), QRX_EXIT);
  EXPECT_EQ(tracker.ExitCode(), XC_READ);
  // Only the first line is compared, since the system error text follows it.
  EXPECT_EQ(sink.lines.front(), u"Read error in the file r");

  // Without clearing, front() would still be the read error line from the first half.
  sink.lines.clear();
  SetLastSystemError(ENOENT);
  try {
    tracker.AbortOnWriteFailure(u"w");
  } catch (QRX_EXIT code) {
    EXPECT_EQ(code, XC_WRITE);
  }
  EXPECT_EQ(sink.lines.front(), u"Write error in the file w");
}

TEST_F(ErrorTrackerTest, SeekFailureShowsOnlyTheSystemErrorAndThrowsFatal) {
  SetLastSystemError(ENOENT);
  try {
    tracker.AbortOnSeekFailure(u"s.bin");
    FAIL();
  } catch (QRX_EXIT code) {
    EXPECT_EQ(code, XC_FATAL);
  }
  // The seek message kind has no text of its own, so the file name is not shown and the system
  // error is the only line.
  EXPECT_EQ(sink.lines, Lines{SystemErrorText(ENOENT)});

  test::RecordingSink quiet;
  ErrorTracker t(&quiet, &host);
  // With no system error there is nothing to show or count, yet the call must still throw.
  SetLastSystemError(0);
  EXPECT_THROW(t.AbortOnSeekFailure(u"s.bin"), QRX_EXIT);
  EXPECT_TRUE(quiet.lines.empty());
  EXPECT_EQ(t.ReportedMessageCount(), 0);
}

TEST_F(ErrorTrackerTest, OpenFailureYieldsAndThrowsOnlyWhenCancelled) {
  tracker.ReportOpenFailure(u"arc", u"o.txt");
  // Reporting an open failure also pumps the user interface once, which gives it a point at which
  // to notice a cancelled run.
  EXPECT_EQ(sink.pumps, 1);
  EXPECT_EQ(tracker.ExitCode(), XC_OPEN);
  EXPECT_EQ(sink.lines, Lines{u"Cannot open o.txt"});

  session.cancelled = true;
  try {
    tracker.ReportOpenFailure(u"o2.txt");
    FAIL();
  } catch (QRX_EXIT code) {
    EXPECT_EQ(code, XC_USER_BREAK);
  }
  // XC_USER_BREAK was thrown but does not replace the XC_OPEN stored by the first report.
  EXPECT_EQ(tracker.ExitCode(), XC_OPEN);
  EXPECT_EQ(sink.lines.size(), 1u);
}

TEST_F(ErrorTrackerTest, YieldToUserPumpsAndStopsACancelledRun) {
  tracker.YieldToUser();
  EXPECT_EQ(sink.pumps, 1);
  EXPECT_EQ(tracker.ExitCode(), XC_SUCCESS);
  session.cancelled = true;
  EXPECT_THROW(tracker.YieldToUser(), QRX_EXIT);
  // The pump count rises on the throwing call as well, so pumping comes before the throw.
  EXPECT_EQ(sink.pumps, 2);
  EXPECT_EQ(tracker.ExitCode(), XC_USER_BREAK);
}

TEST_F(ErrorTrackerTest, ResolveReadFailureShowsNothingAndStops) {
  SetLastSystemError(ENOENT);
  // False means do not retry. The exit code is raised although nothing is written, even with a
  // system error pending.
  EXPECT_FALSE(tracker.ResolveReadFailure(u"r"));
  EXPECT_TRUE(sink.lines.empty());
  EXPECT_EQ(tracker.ExitCode(), XC_READ);
}

TEST_F(ErrorTrackerTest, WrongPasswordBoxClearsThePasswordAndIsNotCounted) {
  session.archive_password.Set(u"secret");
  session.cancelled = true;  // the box shows all the same
  tracker.ReportMessage(MK_PASSWORD_WRONG_BOX, u"arc");
  // With only an archive name the box shows the general text; a second text makes it name the
  // file.
  tracker.ReportMessage(MK_PASSWORD_WRONG_BOX, u"arc", u"f.txt");
  // Asserted rather than expected, because the lines below index into the boxes.
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_EQ(sink.boxes[0].text, u"The specified password is incorrect.");
  EXPECT_EQ(sink.boxes[1].text, u"Incorrect password for f.txt");
  EXPECT_EQ(sink.boxes[0].caption, u"Error");
  EXPECT_EQ(sink.boxes[0].style, kBoxOk);
  EXPECT_FALSE(session.archive_password.IsSet());
  EXPECT_EQ(tracker.ReportedMessageCount(), 0);
  EXPECT_TRUE(sink.lines.empty());
}

TEST_F(ErrorTrackerTest, WithoutAHostTheRunIsNeverCancelled) {
  session.cancelled = true;  // not bound to the tracker below
  session.archive_password.Set(u"kept");
  // Without a host the tracker has no way to the session: the cancelled flag has no effect and the
  // password box cannot clear the password.
  ErrorTracker t(&sink);
  t.YieldToUser();
  t.ReportMessage(MK_CANNOT_CREATE, u"arc", u"f");
  t.ReportMessage(MK_PASSWORD_WRONG_BOX, u"arc");
  EXPECT_EQ(sink.lines, Lines{u"Cannot create f"});
  EXPECT_EQ(sink.boxes.size(), 1u);
  // ReportMessage by itself raises no exit code.
  EXPECT_EQ(t.ExitCode(), XC_SUCCESS);
  EXPECT_TRUE(session.archive_password.IsSet());

  // Binding the host later is enough; the flag set at the start now stops the next yield.
  t.SetHost(&host);
  EXPECT_THROW(t.YieldToUser(), QRX_EXIT);
  EXPECT_EQ(t.ExitCode(), XC_USER_BREAK);
}

TEST_F(ErrorTrackerTest, AskRetryWriteShowsTheSystemTextAndKeepsTheError) {
  const std::u16string systemText = SystemErrorText(ENOSPC);
  for (int answer : {kBoxAnswerRetry, kBoxAnswerCancel}) {
    test::RecordingSink recorder;
    recorder.answer = answer;
    ErrorTracker t(&recorder, &host);
    SetLastSystemError(ENOSPC);
    // The result is true only for the retry answer.
    EXPECT_EQ(t.AskRetryWrite(u"big.bin"), answer == kBoxAnswerRetry);
    EXPECT_EQ(LastSystemError(), static_cast<std::uint32_t>(ENOSPC));
    // The line output gets the system text alone, while the box joins it to the write error text
    // with a line break.
    EXPECT_EQ(recorder.lines, Lines{systemText});
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, u"Write error in the file big.bin\r\n" + systemText);
    EXPECT_EQ(recorder.boxes[0].caption, u"Error");
    EXPECT_EQ(recorder.boxes[0].style, 0x35u);
  }
  // With no system error the box text ends after the file name, with no trailing line break.
  SetLastSystemError(0);
  EXPECT_FALSE(tracker.AskRetryWrite(u"x"));
  EXPECT_EQ(sink.boxes.at(0).text, u"Write error in the file x");
}

TEST_F(ErrorTrackerTest, ReportTextFormatsAPlainLineThenTheSystemError) {
  SetLastSystemError(ENOENT);
  tracker.ReportText(u"Setup %s failed with %d", u"a.exe", -3);
  // The arguments are formatted into one line first; the pending system error then adds its own.
  EXPECT_EQ(sink.lines, (Lines{u"Setup a.exe failed with -3", SystemErrorText(ENOENT)}));
}

struct SplitCase {
  std::u16string text;
  Lines lines;
};

TEST(SplitSystemErrorLinesTest, KeepsOnlyNonEmptyLines) {
  // A carriage return or a line feed alone ends a line, as "a\rb\nc" shows. A "\r\n" pair
  // therefore leaves an empty piece between its two characters, which is dropped along with blank
  // lines.
  const SplitCase cases[] = {
      {u"Access is denied.\r\n", {u"Access is denied."}},
      {u"First line.\r\n\r\nSecond line.\r\n", {u"First line.", u"Second line."}},
      {u"\r\n\nLead and no end", {u"Lead and no end"}},
      {u"a\rb\nc", {u"a", u"b", u"c"}},
      {u"\r\n\r\n", {}},
      {u"", {}},
  };
  for (const SplitCase& c : cases) {
    Lines got;
    // Copies each view into an owned string, so the result can be compared with Lines.
    for (std::u16string_view line : SplitSystemErrorLines(c.text)) got.emplace_back(line);
    EXPECT_EQ(got, c.lines);
  }
}

TEST_F(ErrorTrackerTest, SystemErrorOfZeroReportsNothing) {
  // Zero stands for no error, so no text is looked up for display and no line appears.
  SetLastSystemError(0);
  tracker.ReportSystemError();
  EXPECT_TRUE(sink.lines.empty());
}

}  // namespace
}  // namespace qrx
