// ProtectedPassword and ProtectBytes with the system's memory protection, and
// with the scramble on its own (Wine's CryptProtectMemory leaves bytes alone).
#include "foundation/protected_password.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "recording_sink.h"
#include "foundation/error_tracker.h"
#include "foundation/protect_calls_win32.h"

namespace qrx {
namespace {

std::u16string Read(const ProtectedPassword& password) {
  char16_t plain[ProtectedPassword::kUnits];
  password.Get(plain, ProtectedPassword::kUnits);
  return plain;
}

void RoundTrip() {
  ProtectedPassword password;
  password.Set(u"first");
  password.Set(u"s\u00e9cret \u4e2d");
  EXPECT_EQ(Read(password), u"s\u00e9cret \u4e2d");
  // This fills kUnits characters with no room for a terminator, so Set must drop the last one:
  // kUnits - 1 characters come back.
  std::u16string full(ProtectedPassword::kUnits, u'z');
  password.Set(full.c_str());
  EXPECT_EQ(Read(password), full.substr(0, ProtectedPassword::kUnits - 1));
  password.Set(u"");
  EXPECT_FALSE(password.IsSet());
  EXPECT_EQ(Read(password), u"");
}

TEST(Win32ProtectedPassword, RoundTripsWithTheSystemFunctions) { RoundTrip(); }

TEST(Win32ProtectedPassword, RoundTripsWithTheScrambleAlone) {
  const ProtectionCalls none{};
  ScopedProtectionCalls scope{none};
  RoundTrip();
  unsigned char block[32];
  for (int i = 0; i < 32; ++i) block[i] = static_cast<unsigned char>(i);
  unsigned char copy[32];
  std::memcpy(copy, block, sizeof block);
  ProtectBytes(block, sizeof block, true, false);
  EXPECT_NE(std::memcmp(block, copy, sizeof block), 0) << "the stored bytes are not the plain ones";
  ProtectBytes(block, sizeof block, false, false);
  EXPECT_EQ(std::memcmp(block, copy, sizeof block), 0);
}

BOOL WINAPI Failing(LPVOID, DWORD, DWORD) {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL WINAPI Recording(LPVOID, DWORD length, DWORD flags) {
  // The flags use the low four bits and the length sits above them, so 1024 with flag 1 is stored
  // as 16385.
  SetLastError(static_cast<DWORD>(length << 4 | flags));  // seen by the test below
  return TRUE;
}

TEST(Win32ProtectBytes, PassesWholeBlocksAndTheScope) {
  ProtectionCalls calls{Recording, Recording};
  ScopedProtectionCalls scope{calls};
  unsigned char block[1030];
  ProtectBytes(block, sizeof block, true, true);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(1024 << 4 | 1)) << "length rounded down to 16, cross-process flag";
  ProtectBytes(block, 1024, false, false);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(1024 << 4 | 0));
}

TEST(Win32ProtectBytes, FailureIsReportedAndFatal) {
  test::RecordingSink sink;
  Errors().SetSink(&sink);
  // The tracker is shared by the whole process, so the exit code is set before the calls and again
  // at the end.
  Errors().RaiseExitCode(XC_SUCCESS);
  ProtectionCalls calls{Failing, Failing};
  ScopedProtectionCalls scope{calls};
  unsigned char block[16] = {};
  for (bool protect : {true, false}) {
    // Emptied on each pass so that lines[0] is the message of this direction, not of the one
    // before.
    sink.lines.clear();
    try {
      ProtectBytes(block, sizeof block, protect, false);
      ADD_FAILURE() << "no throw";
    } catch (QRX_EXIT code) {
      EXPECT_EQ(code, XC_FATAL);
    }
    ASSERT_GE(sink.lines.size(), 2u) << "the text and the system error text";
    EXPECT_EQ(sink.lines[0], protect ? u"CryptProtectMemory failed" : u"CryptUnprotectMemory failed");
  }
  EXPECT_EQ(Errors().ExitCode(), XC_FATAL);
  // The sink is a local object, so the tracker must let go of it before the test returns.
  Errors().SetSink(nullptr);
  Errors().RaiseExitCode(XC_SUCCESS);
}

}  // namespace
}  // namespace qrx
