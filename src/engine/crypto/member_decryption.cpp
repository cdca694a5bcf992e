#include "engine/crypto/member_decryption.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "engine/archive_input.h"
#include "engine/crypto/constant_time.h"
#include "engine/crypto/traditional_cipher.h"
#include "engine/crypto/winzip_aes.h"
#include "engine/engine_callbacks.h"
#include "engine/extract_options.h"
#include "foundation/error_tracker.h"
#include "foundation/text_convert.h"
#include "foundation/wipe.h"

namespace qrx {
namespace {

constexpr std::size_t kTraditionalHeaderBytes = 12;
constexpr std::size_t kPasswordUnits = ProtectedPassword::kUnits;  // 512
constexpr std::size_t kPasswordBytes = 512;                       // terminator included
constexpr int kFilePasswordKind = 1;
constexpr std::uint16_t kDataDescriptorFlag = 0x0008;  // general purpose bit 3

// The keys of the member being extracted. Only this file creates
// ctx.cipherState, so it always has this type.
class MemberCipher final : public RunScopedState {
 public:
  MemberCipher() {
    WipeAesState(aes);
    WipeBytes(&traditional, sizeof traditional);
  }
  ~MemberCipher() override {
    WipeAesState(aes);
    WipeBytes(&traditional, sizeof traditional);
  }

  bool isAes = false;
  TraditionalKeys traditional;
  WinZipAesState aes;
};

MemberCipher& Cipher(ExtractionContext& ctx) {
  if (!ctx.cipherState) ctx.cipherState = std::make_unique<MemberCipher>();
  return static_cast<MemberCipher&>(*ctx.cipherState);
}

// The encryption header as stored: AES salt and verification value, or the
// 12 traditional header bytes.
struct EncryptionHeader {
  std::uint8_t bytes[kAesMaxSaltBytes + kAesVerifierBytes];
  std::size_t length;
};

// Reads the header without decryption. False when the member ends first.
bool ReadEncryptionHeader(ExtractionContext& ctx, EncryptionHeader& header) {
  LimitInputToMember(ctx);
  ctx.memberEncrypted = false;
  bool complete = true;
  for (std::size_t i = 0; i < header.length; ++i) {
    int b = TakeMemberByte(ctx);
    if (b < 0) {
      complete = false;
      break;
    }
    header.bytes[i] = static_cast<std::uint8_t>(b);
  }
  ctx.memberEncrypted = true;
  RestoreInputAfterMember(ctx);
  return complete;
}

// Tries one encoding of the password against the header; on success the
// member's cipher is left set up in `cipher`.
bool Verify(ExtractionContext& ctx, MemberCipher& cipher, const EncryptionHeader& header,
            const char* password) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(password);
  const std::size_t length = std::strlen(password);
  if (cipher.isAes) {
    const int strength = ctx.memberAes.strength;
    std::uint8_t verifier[kAesVerifierBytes];
    DeriveAesKeys(cipher.aes, strength, bytes, length, header.bytes, verifier);
    return ConstantTimeEqual(verifier, header.bytes + AesSaltBytes(strength), kAesVerifierBytes);
  }
  InitKeys(cipher.traditional, bytes, length);
  std::uint8_t plain[kTraditionalHeaderBytes];
  std::memcpy(plain, header.bytes, sizeof plain);
  TraditionalDecrypt(cipher.traditional, plain, sizeof plain);
  // The check byte: the high byte of the DOS time when a data descriptor
  // follows the data (the CRC was not known when the header was written),
  // else the high byte of the CRC.
  const std::uint8_t check = (ctx.localHeader.generalFlags & kDataDescriptorFlag)
                                 ? static_cast<std::uint8_t>(ctx.localHeader.dosTime >> 8)
                                 : static_cast<std::uint8_t>(ctx.expectedCrc >> 24);
  const bool match = plain[kTraditionalHeaderBytes - 1] == check;
  WipeBytes(plain, sizeof plain);
  return match;
}

// One attempt with the password in the store: ANSI first, UTF-8 second when
// the password has characters beyond ASCII. Both plain copies are wiped.
bool TryStoredPassword(ExtractionContext& ctx, MemberCipher& cipher,
                       const EncryptionHeader& header) {
  char16_t wide[kPasswordUnits];
  char narrow[kPasswordBytes];
  ctx.password.Get(wide, kPasswordUnits);
  WideToAnsi(wide, narrow, sizeof narrow);
  bool accepted = Verify(ctx, cipher, header, narrow);
  if (!accepted && !IsAsciiOnly(std::u16string_view(wide))) {
    WideToUtf8Buffer(std::u16string_view(wide), narrow, sizeof narrow);
    accepted = Verify(ctx, cipher, header, narrow);
  }
  WipeBytes(wide, sizeof wide);
  WipeBytes(narrow, sizeof narrow);
  return accepted;
}

void TakePasswordInAdvance(ExtractionContext& ctx) {
  const ProtectedPassword* advance = ctx.options ? ctx.options->advancePassword : nullptr;
  if (advance == nullptr || !advance->IsSet()) return;
  char16_t plain[kPasswordUnits];
  advance->Get(plain, kPasswordUnits);
  ctx.password.Set(plain);
  WipeBytes(plain, sizeof plain);
  ctx.passwordInAdvance = true;
}

std::int64_t LoadedMemberBytes(const ExtractionContext& ctx) {
  return std::max<std::int64_t>(0, std::min(ctx.inputCount, ctx.memberBytesLeft));
}

}  // namespace

PasswordCheck CheckPassword(ExtractionContext& ctx) {
  MemberCipher& cipher = Cipher(ctx);
  cipher.isAes = ctx.memberAes.present;
  const int strength = ctx.memberAes.strength;
  if (cipher.isAes && (strength < 1 || strength > 3)) return PasswordCheck::kHeaderTooShort;

  EncryptionHeader header{};
  header.length = cipher.isAes ? AesSaltBytes(strength) + kAesVerifierBytes
                               : kTraditionalHeaderBytes;
  if (!ReadEncryptionHeader(ctx, header)) return PasswordCheck::kHeaderTooShort;

  if (ctx.firstEncryptedMember) {
    ctx.firstEncryptedMember = false;
    TakePasswordInAdvance(ctx);
  }
  const std::u16string& entryName = ctx.currentEntry ? ctx.currentEntry->name : ctx.currentName;
  // Without a prompt (the unattended mode), a member without a password given
  // in advance fails as one with a wrong password does.
  const bool noPrompt = ctx.options && ctx.options->noPasswordPrompt;
  for (;;) {
    if (!ctx.password.IsSet()) {
      // A password given in advance and refused is not asked for, here or later.
      if (ctx.passwordInAdvance || noPrompt) return PasswordCheck::kInAdvanceWrong;
      if (!ctx.callbacks->OnPasswordNeeded(kFilePasswordKind, entryName, ctx.password)) {
        return PasswordCheck::kPromptCancelled;
      }
    }
    if (TryStoredPassword(ctx, cipher, header)) break;
    ctx.password.Clear();
    // The extraction loop reports the wrong password given in advance (one
    // line per member) when it counts the member as failed.
    if (ctx.passwordInAdvance || noPrompt) return PasswordCheck::kInAdvanceWrong;
    Errors().ReportMessage(MK_PASSWORD_WRONG_BOX, {}, entryName);
  }
  WipeBytes(&header, sizeof header);

  if (cipher.isAes) {
    if (ctx.memberBytesLeft < static_cast<std::int64_t>(kAesAuthenticationCodeBytes)) {
      return PasswordCheck::kHeaderTooShort;
    }
    ctx.memberBytesLeft -= kAesAuthenticationCodeBytes;  // the code is not encrypted data
  }
  DecryptRun(ctx, ctx.inputPointer, static_cast<std::size_t>(LoadedMemberBytes(ctx)));
  return PasswordCheck::kAccepted;
}

void DecryptRun(ExtractionContext& ctx, std::uint8_t* bytes, std::size_t count) {
  if (count == 0) return;
  MemberCipher& cipher = Cipher(ctx);
  if (cipher.isAes) {
    AesDecryptRun(cipher.aes, bytes, count);
  } else {
    TraditionalDecrypt(cipher.traditional, bytes, count);
  }
}

void AesAuthenticationCode(ExtractionContext& ctx, std::uint8_t* out10) {
  AesAuthenticationCode(Cipher(ctx).aes, out10);
}

}  // namespace qrx
