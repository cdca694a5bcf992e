#include "startup/main_routine_rules.h"

#include <gtest/gtest.h>

#include <climits>

#include "foundation/error_tracker.h"
#include "session/sfx_session.h"
#include "recording_sink.h"

namespace qrx {
namespace {

// One row of input for FinalExitCode. `setupCode` matters only when `known` is true; `trackerCode`
// is the error code gathered by the module itself.
struct ExitCase {
  const char* what;
  std::uint32_t trackerCode;
  bool enabled;
  std::int32_t offset;
  bool known;
  std::uint32_t setupCode;
  std::uint32_t expected;
};

// With a known setup result, a zero or positive offset is added to it and a negative one is
// ignored: 1000 and 3 give 1003, -5 and 3 give 3. Without a result, a negative offset adds its
// magnitude to the tracker's code, so 9 and -5 give 14, and a positive one changes nothing.
// INT32_MIN has no positive int32 counterpart, so its magnitude must be formed in unsigned
// arithmetic.
TEST(FinalExitCodeTest, SetupCodeArithmetic) {
  const ExitCase cases[] = {
      {"SetupCode off keeps the tracker's code", 9, false, 1000, true, 3, 9},
      {"SetupCode without a value, setup returned 3", 0, true, 1000, true, 3, 1003},
      {"SetupCode=0, setup returned 3", 0, true, 0, true, 3, 3},
      {"SetupCode=-5, no setup program, no error", 0, true, -5, false, 0, 5},
      {"SetupCode=-5, setup returned 3", 0, true, -5, true, 3, 3},
      {"a known setup code replaces the tracker's", 9, true, 1000, true, 0, 1000},
      {"no setup result and a positive offset", 3, true, 1000, false, 0, 3},
      {"negative offset adds to the tracker's error", 9, true, -5, false, 0, 14},
      {"the addition wraps modulo 2^32", 0, true, 1000, true, 0xFFFFFFFFu, 999},
      {"the largest negative offset", 255, true, INT32_MIN, false, 0, 255u + 0x80000000u},
      {"wraps with a negative offset too", 0xFFFFFFF0u, true, -0x20, false, 0, 0x10},
  };
  for (const ExitCase& c : cases) {
    SfxSession session;
    session.setup_code_enabled = c.enabled;
    session.setup_code_offset = c.offset;
    session.setup_exit_code_known = c.known;
    session.setup_exit_code = c.setupCode;
    EXPECT_EQ(FinalExitCode(c.trackerCode, session), c.expected) << c.what;
  }
}

// Cancelling only fills in a code where there is none yet. An earlier error or warning says more
// about the run and stays.
TEST(ApplyCancelRuleTest, CancelGivesUserBreakOnlyWithoutAnEarlierCode) {
  test::RecordingSink sink;
  struct Case {
    bool cancelled;
    QRX_EXIT before;
    QRX_EXIT after;
  };
  for (const Case& c : {Case{true, XC_SUCCESS, XC_USER_BREAK}, Case{true, XC_CREATE, XC_CREATE},
                        Case{true, XC_WARNING, XC_WARNING}, Case{false, XC_SUCCESS, XC_SUCCESS}}) {
    SfxSession session;
    session.cancelled = c.cancelled;
    ErrorTracker tracker(&sink);
    tracker.RaiseExitCode(c.before);
    ApplyCancelRule(tracker, session);
    EXPECT_EQ(tracker.ExitCode(), c.after) << c.before;
  }
}

TEST(FormatStartTimeTest, FixedWidthZeroPaddedFields) {
  // Widths are 4 for the year, 3 for the milliseconds and 2 for the rest; with six dashes that
  // makes 23 units. Fixed widths let the texts sort by time.
  EXPECT_EQ(FormatStartTime({2024, 3, 7, 9, 5, 2, 41}), u"2024-03-07-09-05-02-041");
  EXPECT_EQ(FormatStartTime({1999, 12, 31, 23, 59, 59, 999}), u"1999-12-31-23-59-59-999");
  EXPECT_EQ(FormatStartTime({2024, 3, 7, 9, 5, 2, 41}).size(), 23u);
}

// Only the last path component counts, its start compared without regard to case and a trailing
// backslash ignored. So C:\QrxSFX1\Program Files is refused although a parent folder matches, and
// MyQrxSFX is refused because the name has to begin with the prefix.
TEST(IsRemovableTempFolderTest, OnlyFoldersNamedQrxSfx) {
  EXPECT_TRUE(IsRemovableTempFolder(u"C:\\Users\\u\\AppData\\Local\\Temp\\QrxSFX12"));
  EXPECT_TRUE(IsRemovableTempFolder(u"C:\\Temp\\qrxsfx"));
  EXPECT_TRUE(IsRemovableTempFolder(u"C:\\Temp\\QRXSFXabc\\"));
  EXPECT_FALSE(IsRemovableTempFolder(u"C:\\QrxSFX1\\Program Files"));
  EXPECT_FALSE(IsRemovableTempFolder(u"C:\\Temp\\QrxSF"));
  EXPECT_FALSE(IsRemovableTempFolder(u"C:\\Temp\\MyQrxSFX"));
  EXPECT_FALSE(IsRemovableTempFolder(u"C:\\"));
  EXPECT_FALSE(IsRemovableTempFolder(u""));
}

// The name and the created flag must both hold; either one alone is not enough to allow a
// deletion.
TEST(MayRemoveTempFolderTest, OnlyAQrxSfxFolderThisProcessCreated) {
  struct Case {
    std::u16string folder;
    bool created;
    bool removed;
  } cases[] = {
      {u"C:\\Temp\\QrxSFX3", true, true},
      {u"C:\\Temp\\QrxSFX3", false, false},  // another installer's folder of the same name
      {u"C:\\Temp\\Other", true, false},
      {u"", true, false},
  };
  for (const Case& c : cases) {
    SfxSession session;
    session.temp_mode = true;
    session.temp_folder = c.folder;
    session.temp_folder_created = c.created;
    EXPECT_EQ(MayRemoveTempFolder(session), c.removed) << c.created << " " << c.folder.size();
  }
}

TEST(EndsInRollBackTest, CancelAndFatalErrorsTakeBackTheRun) {
  for (std::uint32_t code : {0u, 1u, 3u, 6u, 9u}) EXPECT_FALSE(EndsInRollBack(code)) << code;
  for (std::uint32_t code : {2u, 5u, 7u, 8u, 10u, 12u, 255u, 740u}) EXPECT_TRUE(EndsInRollBack(code)) << code;
}

// A run the user stopped while it installed is taken back whatever code an
// earlier error left (a checksum error, then Cancel, ends with 3); a window
// closed with Cancel after the run had finished stops nothing.
TEST(TakesBackInstallationTest, AStoppedRunWhateverItsCodeAndNoFinishedOne) {
  struct Case {
    std::uint32_t code;
    bool cancelled, finished, overwriteCancelled, unusable;
    bool takesBack;
  } cases[] = {
      {3, true, false, false, false, true},    // a checksum error, then Cancel during the run
      {1, true, false, false, false, true},    // a file left out, then Cancel
      {9, false, true, true, false, true},     // a file in use, then Cancel in the replace question
      {255, false, false, true, false, true},  // Cancel in the replace question
      {255, true, false, false, false, true},
      {3, false, false, false, false, false},  // a damaged file, nobody stopped the run
      {3, true, true, false, false, false},    // the finished window closed with Cancel
      {255, true, true, false, false, false},  // the same after lines that set no code
      {8, true, true, false, true, true},      // the engine ended by an exception
      {255, true, true, false, true, true},
      {10, false, false, false, false, true},  // the codes of a failed run as before
      {0, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SfxSession session;
    session.cancelled = c.cancelled;
    session.finished = c.finished;
    session.overwrite_prompt_cancelled = c.overwriteCancelled;
    session.archive_unusable = c.unusable;
    EXPECT_EQ(TakesBackInstallation(c.code, session), c.takesBack)
        << c.code << " " << c.cancelled << c.finished << c.overwriteCancelled << c.unusable;
  }
}

TEST(InstallerFamilyCodeTest, MapsEveryOutcomeToTheCodesDeploymentToolsKnow) {
  struct Case {
    std::uint32_t code;
    InstallerFamilyFacts facts;
    std::uint32_t mapped;
  } cases[] = {
      {0, {}, 0},
      {0, {true, false}, 3010},     // installed, files left for the restart
      {255, {}, 1602},
      {255, {false, true}, 1602},   // a cancel stays a cancel
      {740, {}, 740},
      {5, {false, true}, 112},      // a write failure on a full disk
      {1, {}, 1603},                // a warning: files were left out
      {3, {}, 1603},
      {9, {true, false}, 1603},     // a file in use that was not replaced is a failure
      {10, {}, 1603},
      {1003, {}, 1603},             // a setup program's code plus the SetupCode offset
      {3010, {}, 3010},             // SetupCode=0 passes a setup program's own family code
      {1641, {}, 1641},
      {1603, {}, 1603},
  };
  for (const Case& c : cases) EXPECT_EQ(InstallerFamilyCode(c.code, c.facts), c.mapped) << c.code;
}

// An elevated instance maps its own code with what it knows (files left for
// the restart, a full disk); the process that started it maps that code again
// without those facts, which must change nothing.
TEST(InstallerFamilyCodeTest, MappingAMappedCodeAgainKeepsIt) {
  for (std::uint32_t code : {0u, 1u, 2u, 3u, 5u, 9u, 10u, 255u, 740u, 1003u, 112u, 1602u, 1603u, 1641u, 3010u}) {
    for (InstallerFamilyFacts facts : {InstallerFamilyFacts{}, InstallerFamilyFacts{true, false},
                                       InstallerFamilyFacts{false, true}}) {
      const std::uint32_t once = InstallerFamilyCode(code, facts);
      EXPECT_EQ(InstallerFamilyCode(once, {}), once) << code;
    }
  }
}

}  // namespace
}  // namespace qrx
