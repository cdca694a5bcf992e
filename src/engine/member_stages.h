// The stages that plug into the extraction of one member, and the output path
// they share.
//
// Output: the decoder keeps ctx.storeWindow as its circular window (it decodes
// in a workspace of its own and leaves the window as if it had written there)
// and hands full or final pieces to FlushOutput, which writes at most the declared
// member size, keeps the running CRC (ctx.memberCrc) and reports write
// failures. Stored members go through the same window and FlushOutput.
//
// Input: member bytes are taken with TakeMemberByte (archive_input.h); the
// input is limited to the member, so -1 means the member's packed data ended.
//
// The decoder (engine/inflate.h) provides:
//   InflateResult Inflate(ExtractionContext& ctx, bool isDeflate64);
//     kOk decoded, kBadData bad or truncated data or cancelled, kBadCode a code
//     set that cannot be built, kNoMemory out of memory. Progress: ctx.callbacks->OnProgress with
//     ProgressPosition(ctx) and ctx.progressTotal; pumping and
//     cancel: ctx.callbacks->OnPumpMessages / IsCancelRequested. Cached fixed
//     tables go into ctx.decoderState (freed at the end of the run).
//
// The decryption (engine/crypto/member_decryption.h) provides:
//   PasswordCheck CheckPassword(ExtractionContext& ctx);
//     kAccepted (cipher ready, bytes already loaded decrypted), kPromptCancelled,
//     kInAdvanceWrong (a password given in advance is wrong), kHeaderTooShort
//     (the member cannot hold its encryption header or AES code).
//     Uses ctx.memberAes, ctx.localHeader, ctx.expectedCrc, ctx.password,
//     ctx.options->advancePassword, ctx.callbacks->OnPasswordNeeded,
//     ctx.firstEncryptedMember, ctx.passwordInAdvance; clears and sets
//     ctx.memberEncrypted around reading the encryption header; keeps its keys in
//     ctx.cipherState.
//   void DecryptRun(ExtractionContext& ctx, std::uint8_t* bytes, std::size_t count);
//     decrypts in place; called by ReadMemberByte for every block it loads
//     while ctx.memberEncrypted is set.
//   void AesAuthenticationCode(ExtractionContext& ctx, std::uint8_t* out10);
//     first 10 bytes of the HMAC-SHA1 over all ciphertext given to DecryptRun.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/extraction_context.h"

namespace qrx {

// Writes min(count, ctx.bytesToWrite) bytes of `bytes` to the output file and
// folds them into ctx.memberCrc; bytes beyond the declared size are dropped.
void FlushOutput(ExtractionContext& ctx, const std::uint8_t* bytes, std::size_t count);

}  // namespace qrx
