// The hand-over message the installing process sends its elevated instance
// over the pipe, and the rules for receiving it.
//
// Layout, all integers little-endian:
//   8 bytes    N1, length of command_line in UTF-16 units (unsigned 64-bit)
//   2*N1       command_line, UTF-16LE, no terminator
//   8 + 2*N2   shortcut_folder_startup, the same way
//   8 + 2*N3   shortcut_folder_programs
//   8 + 2*N4   shortcut_folder_desktop
//   1024       password_block, already protected by the sender
// so 32 + 2*(N1+N2+N3+N4) + 1024 bytes. The elevated instance answers with
// four bytes, the unsigned 32-bit value 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/protected_password.h"
#include "session/sfx_session.h"

namespace qrx {

struct HandoverFolders {
  std::u16string startup;
  std::u16string programs;
  std::u16string desktop;
};

// What the installing process hands over: `commandLine` without its password
// switches (the password travels only in the block), the user's shortcut
// folders, and the password as UTF-16 text (at most 511 units and a zero;
// an empty text when there is none) in the block, protected so that another
// process of the user can undo it.
ElevationHandover MakeHandover(const std::u16string& commandLine, const HandoverFolders& folders,
                               const ProtectedPassword& password);

// In the elevated instance: unprotects the block, makes its text the
// password (never reading past the block) and wipes the block.
void TakeHandoverPassword(ElevationHandover& handover, ProtectedPassword& password);

inline constexpr std::size_t kMaxHandoverMessageBytes = 1048576;
inline constexpr std::uint32_t kHandoverAcknowledgement = 1;

std::vector<std::uint8_t> EncodeHandover(const ElevationHandover& handover);

// Fills `handover` from a received message. Every length is checked against
// the bytes that remain, without overflow, before anything is copied; a
// message whose lengths do not fit leaves `handover` as it was and gives
// false. Bytes after the password block are not read.
bool DecodeHandover(const std::uint8_t* bytes, std::size_t count, ElevationHandover& handover);

// The receiver's size rule: appends `chunk` to `message` unless the total
// would pass `limit`; false (and nothing appended) then.
bool AppendWithinLimit(std::vector<std::uint8_t>& message, const std::uint8_t* chunk, std::size_t count,
                       std::size_t limit);

// The installing process's id from the -el switch: decimal digits only, not
// 0, at most 32 bits; none otherwise.
std::optional<std::uint32_t> ParsePipeId(std::u16string_view text);

}  // namespace qrx
