// The hand-over message: layout, decoding with hostile lengths, the size rule.
#include "startup/handover_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qrx {
namespace {

// Every field gets a different value, so a decoder that swaps two of them is caught. The desktop
// folder holds units whose high byte is zero (00E9) and non-zero (4E2D). In the block i * 7 is cut
// to a byte, so index 37 gives 259 - 256 = 3; as 7 is odd, each byte value turns up in every run
// of 256.
ElevationHandover Sample() {
  ElevationHandover h;
  h.command_line = u"\"C:\\Users\\Ann\\setup.exe\" -s2";
  h.shortcut_folder_startup = u"C:\\Users\\Ann\\Start Menu\\Programs\\Startup";
  h.shortcut_folder_programs = u"unknown_folder";
  h.shortcut_folder_desktop = u"C:\\Users\\Ann\\Desktop \u00e9\u4e2d";
  for (std::size_t i = 0; i < h.password_block.size(); ++i) h.password_block[i] = static_cast<std::uint8_t>(i * 7);
  return h;
}

// Overwrites the eight bytes at the given offset, lowest byte first: 513 (0x201) becomes 01 02 and
// six zeros. The vector index is unchecked, so at + 8 must not exceed the size.
void PutLength(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t length) {
  for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<std::uint8_t>(length >> (8 * i));
}

TEST(HandoverMessageTest, LayoutIsLengthsTextsThenTheBlock) {
  ElevationHandover h;
  h.command_line = u"ab";
  h.shortcut_folder_desktop = u"\u00e9";
  h.password_block.fill(0xA5);
  std::vector<std::uint8_t> bytes = EncodeHandover(h);
  // Four lengths of 8 bytes, three UTF-16 units of 2 bytes, then the block of 1024. A wrong size
  // ends the test here, before the iterators and indexes below rely on it.
  ASSERT_EQ(bytes.size(), 32u + 2 * 3 + 1024);
  // A length counts UTF-16 units, not bytes: "ab" has length 2 and takes four bytes. The head is 8
  // + 4 + 8 + 8 + 8 + 2 = 38 bytes, so index 38 is the first byte of the block.
  const std::uint8_t head[] = {2, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 'b', 0,
                               0, 0, 0, 0, 0, 0, 0, 0,   // startup: empty
                               0, 0, 0, 0, 0, 0, 0, 0,   // programs: empty
                               1, 0, 0, 0, 0, 0, 0, 0, 0xE9, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + sizeof head),
            std::vector<std::uint8_t>(head, head + sizeof head));
  EXPECT_EQ(bytes[sizeof head], 0xA5);
  EXPECT_EQ(bytes.back(), 0xA5);
}

TEST(HandoverMessageTest, RoundTripAndAnEmptyHandover) {
  const ElevationHandover sent = Sample();
  std::vector<std::uint8_t> bytes = EncodeHandover(sent);
  ElevationHandover got;
  ASSERT_TRUE(DecodeHandover(bytes.data(), bytes.size(), got));
  EXPECT_EQ(got.command_line, sent.command_line);
  EXPECT_EQ(got.shortcut_folder_startup, sent.shortcut_folder_startup);
  EXPECT_EQ(got.shortcut_folder_programs, sent.shortcut_folder_programs);
  EXPECT_EQ(got.shortcut_folder_desktop, sent.shortcut_folder_desktop);
  EXPECT_EQ(got.password_block, sent.password_block);

  // No command line and no password: four zero lengths and the whole block still travel.
  ElevationHandover empty;
  bytes = EncodeHandover(empty);
  EXPECT_EQ(bytes.size(), 32u + 1024);
  // Starts out filled, so the checks below pass only if decoding clears old texts and replaces the
  // old block.
  ElevationHandover decoded = Sample();
  ASSERT_TRUE(DecodeHandover(bytes.data(), bytes.size(), decoded));
  EXPECT_TRUE(decoded.command_line.empty());
  EXPECT_TRUE(decoded.shortcut_folder_desktop.empty());
  EXPECT_EQ(decoded.password_block, empty.password_block);
}

TEST(HandoverMessageTest, LengthsThatDoNotFitLeaveTheHandoverAlone) {
  const std::vector<std::uint8_t> good = EncodeHandover(Sample());
  const ElevationHandover before = Sample();
  struct Case { const char* what; std::vector<std::uint8_t> bytes; };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  // Five bytes do not even hold the first 8-byte length.
  cases.push_back({"cut inside a length", std::vector<std::uint8_t>(good.begin(), good.begin() + 5)});
  // All four texts still fit here; the block alone is one byte short.
  cases.push_back({"cut inside the block", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
  // Doubled in 64 bits, 2^63 becomes 0 and 0x8000000000000001 becomes 2, so a check made on the
  // product would accept them. The last value does not wrap: it is the message's size in bytes
  // used as a count of units, about twice what is there.
  for (std::uint64_t length : {std::uint64_t{1} << 63, ~std::uint64_t{0}, std::uint64_t{0x8000000000000001},
                               static_cast<std::uint64_t>(good.size())}) {
    std::vector<std::uint8_t> bad = good;
    PutLength(bad, 0, length);  // 2 * length wraps around for the first three
    cases.push_back({"huge first length", bad});
  }
  std::vector<std::uint8_t> lastTooLong = good;
  // Offset of the fourth length: three lengths, each followed by its text at two bytes a unit. It
  // holds for the encoded bytes because both come from Sample().
  const std::size_t desktopAt = 8 + 2 * before.command_line.size() + 8 + 2 * before.shortcut_folder_startup.size() +
                                8 + 2 * before.shortcut_folder_programs.size();
  // 513 units are 1026 bytes, two more than the block's 1024, so the text would end behind the
  // message.
  PutLength(lastTooLong, desktopAt, before.shortcut_folder_desktop.size() + 513);  // eats the block and one more
  cases.push_back({"last length takes the block", lastTooLong});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ElevationHandover h = Sample();
    // Differs from the encoded command line. In the case cut inside the block the texts decode
    // well, so this shows that nothing is stored before the whole message has been checked.
    h.command_line = u"kept";
    EXPECT_FALSE(DecodeHandover(c.bytes.data(), c.bytes.size(), h));
    EXPECT_EQ(h.command_line, u"kept");
    EXPECT_EQ(h.password_block, before.password_block);
  }
  // Bytes behind the block are not part of the message.
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0x77);
  ElevationHandover h;
  EXPECT_TRUE(DecodeHandover(longer.data(), longer.size(), h));
}

TEST(HandoverMessageTest, ReceiverTakesExactlyTheLimit) {
  std::vector<std::uint8_t> chunk(1024, 0x42);
  std::vector<std::uint8_t> message;
  while (message.size() < kMaxHandoverMessageBytes) {
    // The assertion also ends the loop: after a refusal the message would stop growing and the
    // condition would stay true. 1024 chunks of 1024 bytes land exactly on 1048576.
    ASSERT_TRUE(AppendWithinLimit(message, chunk.data(), chunk.size(), kMaxHandoverMessageBytes));
  }
  EXPECT_EQ(message.size(), 1048576u);
  EXPECT_FALSE(AppendWithinLimit(message, chunk.data(), 1, kMaxHandoverMessageBytes));
  EXPECT_EQ(message.size(), 1048576u);

  // With 10 bytes of room, 11 are refused as a whole. The 10 that follow fit only because the
  // refused call added nothing, and an empty chunk is still accepted when the message is full.
  std::vector<std::uint8_t> almost(kMaxHandoverMessageBytes - 10, 0);
  EXPECT_FALSE(AppendWithinLimit(almost, chunk.data(), 11, kMaxHandoverMessageBytes));
  EXPECT_TRUE(AppendWithinLimit(almost, chunk.data(), 10, kMaxHandoverMessageBytes));
  EXPECT_TRUE(AppendWithinLimit(almost, chunk.data(), 0, kMaxHandoverMessageBytes));
}

TEST(HandoverMessageTest, CommandLineTravelsWithoutThePasswordWhichTravelsProtected) {
  ProtectedPassword password;
  password.Set(u"s3cret \u00e9");
  // Both spellings of the password switch must go, -ps3cret and the quoted /P"two words" with its
  // inner space, while the other arguments keep their quotes and order.
  ElevationHandover h = MakeHandover(u"\"C:\\My Files\\setup.exe\" -s1 -ps3cret -d\"C:\\A B\" /P\"two words\"",
                                     {u"C:\\Startup", u"unknown_folder", u"C:\\Desktop"}, password);
  EXPECT_EQ(h.command_line, u"\"C:\\My Files\\setup.exe\" -s1 -d\"C:\\A B\"");
  EXPECT_EQ(h.shortcut_folder_startup, u"C:\\Startup");
  EXPECT_EQ(h.shortcut_folder_programs, u"unknown_folder");
  EXPECT_EQ(h.shortcut_folder_desktop, u"C:\\Desktop");
  const std::u16string plain = u"s3cret \u00e9";
  std::vector<std::uint8_t> message = EncodeHandover(h);
  // The search runs over the UTF-16 bytes, the form in which texts travel. The shorter string
  // would also find the value of -ps3cret if it had stayed in the command line.
  for (const std::u16string& secret : {plain, std::u16string(u"s3cret")}) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret.data());
    EXPECT_EQ(std::search(message.begin(), message.end(), bytes, bytes + secret.size() * 2), message.end());
  }

  ElevationHandover received;
  ASSERT_TRUE(DecodeHandover(message.data(), message.size(), received));
  ProtectedPassword taken;
  TakeHandoverPassword(received, taken);
  char16_t text[ProtectedPassword::kUnits];
  taken.Get(text, ProtectedPassword::kUnits);
  EXPECT_EQ(std::u16string(text), plain);
  EXPECT_EQ(received.password_block, (std::array<std::uint8_t, 1024>{}));  // wiped
}

// Leaves a recognisable pattern on the stack where the next call's locals will lie.
[[gnu::noinline]] void DirtyTheStack() {
  // volatile keeps the writes, which nothing reads, from being dropped. The pattern runs from A0
  // to AF and has no zero byte, so leftovers in the block cannot pass for the expected zeros.
  volatile std::uint8_t junk[8192];
  for (std::size_t i = 0; i < sizeof junk; ++i) junk[i] = static_cast<std::uint8_t>(0xA0 | (i & 0x0F));
}

TEST(HandoverMessageTest, PasswordBlockIsZeroBehindTheText) {
  for (const std::u16string& secret : {std::u16string(), std::u16string(u"pw"), std::u16string(300, u'x')}) {
    SCOPED_TRACE(secret.size());
    ProtectedPassword password;
    if (!secret.empty()) password.Set(secret.c_str());
    // Must stay directly before MakeHandover, since another call in between could overwrite the
    // pattern.
    DirtyTheStack();
    ElevationHandover h = MakeHandover(u"", {}, password);
    // With false as third argument this undoes the protection, so the plain block can be compared.
    ProtectBytes(h.password_block.data(), h.password_block.size(), false, true);
    // The array starts as zeros and only the text is copied in: for 300 units that is 600 bytes,
    // and the remaining 424 must be zero, terminator included.
    std::array<std::uint8_t, 1024> expected{};
    std::memcpy(expected.data(), secret.data(), secret.size() * 2);
    EXPECT_EQ(h.password_block, expected);  // the whole block: the text, its terminator, then zeros
  }
}

TEST(HandoverMessageTest, NoPasswordAndABlockWithoutTerminator) {
  ProtectedPassword none;
  ElevationHandover h = MakeHandover(u"", {}, none);
  EXPECT_TRUE(h.command_line.empty());
  ProtectedPassword taken;
  // An empty text in the block leaves the receiver without a password, not with an empty one that
  // counts as set.
  TakeHandoverPassword(h, taken);
  EXPECT_FALSE(taken.IsSet());

  // A block of text with no zero unit anywhere gives its first 511 units.
  ElevationHandover full;
  for (std::size_t i = 0; i < full.password_block.size(); i += 2) {
    full.password_block[i] = 'A';
    full.password_block[i + 1] = 0;
  }
  // TakeHandoverPassword expects a protected block, so the hand-made text is protected first. It
  // fills all 512 units; the last one gives way to the terminator, which leaves 511.
  ProtectBytes(full.password_block.data(), full.password_block.size(), true, true);
  TakeHandoverPassword(full, taken);
  char16_t text[ProtectedPassword::kUnits];
  taken.Get(text, ProtectedPassword::kUnits);
  EXPECT_EQ(std::u16string(text), std::u16string(511, u'A'));
}

TEST(HandoverMessageTest, PipeIdIsADecimalProcessId) {
  EXPECT_EQ(ParsePipeId(u"4242"), 4242u);
  EXPECT_EQ(ParsePipeId(u"4294967295"), 4294967295u);
  // 4294967296 is one above the largest 32-bit value and would wrap to 0. Zero itself, signs,
  // blanks and trailing letters are refused too, so the whole text must be digits.
  for (const char16_t* bad : {u"", u"0", u"4294967296", u"12x", u"-5", u" 7", u"99999999999"}) {
    EXPECT_FALSE(ParsePipeId(bad).has_value());
  }
}

}  // namespace
}  // namespace qrx
