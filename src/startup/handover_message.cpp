// Encoding and decoding the hand-over message.
#include "startup/handover_message.h"

#include <algorithm>
#include <cstring>

#include "foundation/wipe.h"
#include "startup/setup_environment.h"

namespace qrx {
namespace {

constexpr std::size_t kPasswordUnits = ProtectedPassword::kUnits;
// MakeHandover and TakeHandoverPassword copy a whole array of kPasswordUnits units to or from the
// block, so a difference in size would make memcpy run past one of them.
static_assert(kPasswordUnits * sizeof(char16_t) == sizeof(ElevationHandover::password_block));

class MessageWriter {
 public:
  void Text(const std::u16string& text) {
    std::uint64_t length = text.size();
    // Shifting writes the low byte first whatever the byte order of the machine: a length of 300
    // (0x12C) becomes 2C 01 and six zero bytes.
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    for (char16_t unit : text) {
      bytes_.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      bytes_.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
  }
  void Block(const std::array<std::uint8_t, 1024>& block) { bytes_.insert(bytes_.end(), block.begin(), block.end()); }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Walks over bytes it does not own, so the buffer must outlive the reader. A failed Text may
// already have consumed its length field; the caller has to stop at the first false, as the &&
// chain in DecodeHandover does.
class MessageReader {
 public:
  MessageReader(const std::uint8_t* bytes, std::size_t count) : next_(bytes), end_(bytes + count) {}

  bool Text(std::u16string& text) {
    if (Remaining() < 8) return false;
    std::uint64_t length = 0;
    for (int i = 0; i < 8; ++i) length |= static_cast<std::uint64_t>(next_[i]) << (8 * i);
    next_ += 8;
    // Checked before resize, so a false length cannot cause a huge allocation. With 11 bytes left,
    // 5 units pass and 6 do not; a length of 2^63 would wrap to 0 if it were doubled instead.
    if (length > Remaining() / 2) return false;  // compared in units: 2 * length cannot overflow here
    text.resize(static_cast<std::size_t>(length));
    for (char16_t& unit : text) {
      unit = static_cast<char16_t>(next_[0] | (next_[1] << 8));
      next_ += 2;
    }
    return true;
  }
  bool Block(std::array<std::uint8_t, 1024>& block) {
    if (Remaining() < block.size()) return false;
    std::copy(next_, next_ + block.size(), block.begin());
    next_ += block.size();
    return true;
  }

 private:
  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - next_); }
  const std::uint8_t* next_;
  const std::uint8_t* end_;
};

}  // namespace

ElevationHandover MakeHandover(const std::u16string& commandLine, const HandoverFolders& folders,
                               const ProtectedPassword& password) {
  ElevationHandover handover;
  handover.command_line = SetupCommandLineText(commandLine);
  handover.shortcut_folder_startup = folders.startup;
  handover.shortcut_folder_programs = folders.programs;
  handover.shortcut_folder_desktop = folders.desktop;
  char16_t text[kPasswordUnits] = {};  // Get writes up to the terminator: the rest of the block must be zero
  password.Get(text, kPasswordUnits);  // always terminated; empty when there is none
  std::memcpy(handover.password_block.data(), text, sizeof text);
  WipeBytes(text, sizeof text);
  ProtectBytes(handover.password_block.data(), handover.password_block.size(), true, true);
  return handover;
}

void TakeHandoverPassword(ElevationHandover& handover, ProtectedPassword& password) {
  // The third argument selects undoing the protection; the last one has to match the call in
  // MakeHandover.
  ProtectBytes(handover.password_block.data(), handover.password_block.size(), false, true);
  char16_t text[kPasswordUnits];
  std::memcpy(text, handover.password_block.data(), sizeof text);
  text[kPasswordUnits - 1] = 0;  // a block without a terminator cannot be read past its end
  password.Set(text);
  WipeBytes(text, sizeof text);
  // The block is spent after this, so the password can be taken from a hand-over only once.
  WipeBytes(handover.password_block.data(), handover.password_block.size());
}

// The fields carry no tags, so their order here must match the reads in DecodeHandover. A command
// line of 10 units with three empty folders takes 32 + 20 + 1024 = 1076 bytes.
std::vector<std::uint8_t> EncodeHandover(const ElevationHandover& handover) {
  MessageWriter writer;
  writer.Text(handover.command_line);
  writer.Text(handover.shortcut_folder_startup);
  writer.Text(handover.shortcut_folder_programs);
  writer.Text(handover.shortcut_folder_desktop);
  writer.Block(handover.password_block);
  return writer.Take();
}

bool DecodeHandover(const std::uint8_t* bytes, std::size_t count, ElevationHandover& handover) {
  // Fields are read into a local record and moved over only when all five were complete, so a
  // message cut short cannot leave the caller's record half filled.
  ElevationHandover decoded;
  MessageReader reader(bytes, count);
  const bool complete = reader.Text(decoded.command_line) && reader.Text(decoded.shortcut_folder_startup) &&
                        reader.Text(decoded.shortcut_folder_programs) &&
                        reader.Text(decoded.shortcut_folder_desktop) && reader.Block(decoded.password_block);
  if (complete) {
    handover.command_line = std::move(decoded.command_line);
    handover.shortcut_folder_startup = std::move(decoded.shortcut_folder_startup);
    handover.shortcut_folder_programs = std::move(decoded.shortcut_folder_programs);
    handover.shortcut_folder_desktop = std::move(decoded.shortcut_folder_desktop);
    handover.password_block = decoded.password_block;
  }
  decoded.Reset();  // the block's copy is wiped
  return complete;
}

bool AppendWithinLimit(std::vector<std::uint8_t>& message, const std::uint8_t* chunk, std::size_t count,
                       std::size_t limit) {
  // The first test keeps the subtraction from wrapping when the message is already over the limit.
  // With 6 bytes held and a limit of 10, a chunk of 4 is taken and one of 5 refused.
  if (message.size() > limit || count > limit - message.size()) return false;
  message.insert(message.end(), chunk, chunk + count);
  return true;
}

std::optional<std::uint32_t> ParsePipeId(std::u16string_view text) {
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; a ten-digit value
  // above that, such as 4294967296, is refused after the loop.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
  }
  if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace qrx
