/*
 * Stores passwords in a holder and reads them back, then scrambles raw byte blocks directly. The
 * holder tests go through one helper that copies the text out, so they also depend on that copy
 * being zero-terminated. The block tests rely on scrambling being its own inverse: applying the
 * same key twice restores the bytes, while a different key does not.
 */
#include "foundation/protected_password.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "foundation/protect_scramble.h"

namespace qrx {
namespace {

std::u16string Read(const ProtectedPassword& password) {
  // The return value is built by scanning for a zero, so Get has to terminate the buffer even when
  // no password is set.
  char16_t plain[ProtectedPassword::kUnits];
  password.Get(plain, ProtectedPassword::kUnits);
  return plain;
}

TEST(ProtectedPassword, EmptyTextLeavesItUnset) {
  ProtectedPassword password;
  password.Set(u"");
  EXPECT_FALSE(password.IsSet());
  EXPECT_EQ(Read(password), u"");
}

TEST(ProtectedPassword, RoundTripsAndReplacesTheOldValue) {
  ProtectedPassword password;
  password.Set(u"first secret");
  password.Set(u"pässwörd");
  EXPECT_TRUE(password.IsSet());
  EXPECT_EQ(Read(password), u"pässwörd");
}

TEST(ProtectedPassword, TextOfFullBufferLosesItsLastUnit) {
  ProtectedPassword password;
  // This is kUnits characters before the terminator, one more than fits, so the terminator takes
  // the last character's place.
  std::u16string full(ProtectedPassword::kUnits, u'x');
  password.Set(full.c_str());
  EXPECT_EQ(Read(password), full.substr(0, ProtectedPassword::kUnits - 1));
}

TEST(ProtectedPassword, ClearForgetsIt) {
  ProtectedPassword password;
  password.Set(u"secret");
  password.Clear();
  EXPECT_FALSE(password.IsSet());
  EXPECT_EQ(Read(password), u"");
}

TEST(ScrambleBytes, IsItsOwnInverseAndHidesThePlainText) {
  char text[] = "plain text";
  ScrambleBytes(text, sizeof text, 1234);
  // The terminator was scrambled too, so the length 10 is given instead of searching for a zero.
  EXPECT_NE(std::string(text, 10), "plain text");
  ScrambleBytes(text, sizeof text, 1234);
  EXPECT_STREQ(text, "plain text");
}

TEST(ProtectBytes, CrossProcessBlockIsNotTiedToThisProcess) {
  // Another process scrambled this block for us (key 0, as every process does).
  unsigned char block[1024];
  for (int i = 0; i < 1024; ++i) block[i] = static_cast<unsigned char>(i * 31);
  unsigned char plain[1024];
  std::memcpy(plain, block, sizeof block);
  ScrambleBytes(block, sizeof block, ScrambleKey(true, 4242));
  ProtectBytes(block, sizeof block, false, true);
  EXPECT_EQ(std::memcmp(block, plain, sizeof block), 0);
  // The same-process scope stays bound to this process: another id cannot undo it.
  ProtectBytes(block, sizeof block, true, false);
  // The neighbouring id gives a key other than this process's own, so the second scramble does not
  // cancel the first.
  ScrambleBytes(block, sizeof block, ScrambleKey(false, static_cast<std::uint32_t>(getpid()) + 1));
  EXPECT_NE(std::memcmp(block, plain, sizeof block), 0);
}

}  // namespace
}  // namespace qrx
