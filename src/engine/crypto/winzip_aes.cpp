/*
 * Derives a member's keys from password and salt, then runs its data through AES in counter mode
 * while an HMAC gathers the ciphertext. Derivation must come first, as it sets up the counter,
 * key-stream position and HMAC that later runs continue. Taking the authentication code finishes
 * the HMAC, so the keys must be derived again before another member.
 */
#include "engine/crypto/winzip_aes.h"

#include <cstring>

#include "engine/crypto/pbkdf2.h"
#include "foundation/wipe.h"

namespace qrx {

void DeriveAesKeys(WinZipAesState& state, int strength, const std::uint8_t* password,
                   std::size_t passwordLength, const std::uint8_t* salt,
                   std::uint8_t verifierOut[kAesVerifierBytes]) {
  // Derived bytes in order: AES key, HMAC key, verification value.
  std::uint8_t derived[AesDerivedBytes(3)];
  const std::size_t keyBytes = AesKeyBytes(strength);
  // Strength 3 fills all 66 bytes (32 + 32 + 2); strength 1 fills 34.
  Pbkdf2HmacSha1(password, passwordLength, salt, AesSaltBytes(strength), kAesKeyIterations,
                 derived, AesDerivedBytes(strength));
  AesExpandKey(state.key, derived, keyBytes);
  HmacSha1Key macKey;
  HmacSha1SetKey(macKey, derived + keyBytes, keyBytes);
  HmacSha1Start(state.mac, macKey);
  std::memcpy(verifierOut, derived + 2 * keyBytes, kAesVerifierBytes);
  std::memset(state.counter, 0, sizeof state.counter);
  std::memset(state.keyStream, 0, sizeof state.keyStream);
  // 16 marks the key stream as used up, so the first run generates a new block.
  state.keyStreamPosition = 16;
  state.strength = static_cast<std::uint32_t>(strength);
  WipeBytes(&macKey, sizeof macKey);
  WipeBytes(derived, sizeof derived);
}

namespace {

// XORs the counter-mode key stream into `bytes`, continuing where the last run
// stopped.
void ApplyKeyStream(WinZipAesState& state, std::uint8_t* bytes, std::size_t count) {
  // Use up the key stream left from the previous run.
  while (count > 0 && state.keyStreamPosition < 16) {
    *bytes++ ^= state.keyStream[state.keyStreamPosition++];
    --count;
  }
  const std::size_t whole = count / 16;
  if (whole > 0) {
    AesCtrXorBlocks(state.key, state.counter, bytes, whole);
    bytes += 16 * whole;
    count -= 16 * whole;
  }
  if (count > 0) {
    // A partial block: keep its key stream for the next run.
    std::memset(state.keyStream, 0, sizeof state.keyStream);
    // XOR into zeros leaves the bare key stream. After a first run of 20 bytes the position is 4,
    // and the next run starts at keyStream[4].
    AesCtrXorBlocks(state.key, state.counter, state.keyStream, 1);
    for (std::size_t i = 0; i < count; ++i) bytes[i] ^= state.keyStream[i];
    state.keyStreamPosition = static_cast<std::uint32_t>(count);
  }
}

}  // namespace

void AesDecryptRun(WinZipAesState& state, std::uint8_t* bytes, std::size_t count) {
  // The HMAC must read the ciphertext before it is overwritten in place.
  HmacSha1Update(state.mac, bytes, count);
  ApplyKeyStream(state, bytes, count);
}

void AesEncryptRun(WinZipAesState& state, std::uint8_t* bytes, std::size_t count) {
  ApplyKeyStream(state, bytes, count);
  HmacSha1Update(state.mac, bytes, count);
}

void AesAuthenticationCode(WinZipAesState& state, std::uint8_t out[kAesAuthenticationCodeBytes]) {
  std::uint8_t full[kSha1DigestBytes];
  HmacSha1Finish(state.mac, full);
  std::memcpy(out, full, kAesAuthenticationCodeBytes);
  WipeBytes(full, sizeof full);
}

void WipeAesState(WinZipAesState& state) { WipeBytes(&state, sizeof state); }

}  // namespace qrx
