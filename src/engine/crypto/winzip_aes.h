// WinZip AES (AE-1 and AE-2) member decryption, and the encryption the
// installer builder uses: PBKDF2-HMAC-SHA1 key derivation, AES in counter mode
// with a little-endian counter whose first value is 1, and HMAC-SHA1 over the
// ciphertext as the authentication code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/crypto/aes.h"
#include "engine/crypto/hmac_sha1.h"

namespace qrx {

constexpr std::size_t kAesVerifierBytes = 2;
constexpr std::size_t kAesAuthenticationCodeBytes = 10;
constexpr std::uint32_t kAesKeyIterations = 1000;
constexpr std::size_t kAesMaxSaltBytes = 16;

// Sizes by strength s = 1, 2, 3 (128, 192, 256-bit keys).
constexpr std::size_t AesSaltBytes(int strength) { return 4 * strength + 4; }
constexpr std::size_t AesKeyBytes(int strength) { return 8 * strength + 8; }
constexpr std::size_t AesDerivedBytes(int strength) {
  return 2 * AesKeyBytes(strength) + kAesVerifierBytes;
}
static_assert(AesDerivedBytes(3) == 66 && AesSaltBytes(3) == kAesMaxSaltBytes);

// Everything here is key material: WipeAesState overwrites all of it.
struct WinZipAesState {
  AesKey key;
  std::uint8_t counter[16];
  std::uint8_t keyStream[16];
  std::uint32_t keyStreamPosition;  // next unused byte of keyStream; 16: none left
  std::uint32_t strength;           // 1..3
  HmacSha1 mac;                     // over the ciphertext seen so far
};

// Derives the AES key, the HMAC key and the verification value from the
// password bytes and the member's salt (AesSaltBytes(strength) bytes), and
// resets the counter. `strength` must be 1, 2 or 3.
void DeriveAesKeys(WinZipAesState& state, int strength, const std::uint8_t* password,
                   std::size_t passwordLength, const std::uint8_t* salt,
                   std::uint8_t verifierOut[kAesVerifierBytes]);

// Adds `count` ciphertext bytes to the authentication code, then decrypts them
// in place. Runs may have any length; the key stream carries over.
void AesDecryptRun(WinZipAesState& state, std::uint8_t* bytes, std::size_t count);

// The inverse, for tools that write encrypted members: encrypts in place, then
// adds the ciphertext to the authentication code.
void AesEncryptRun(WinZipAesState& state, std::uint8_t* bytes, std::size_t count);

// The first 10 bytes of the HMAC-SHA1 of all ciphertext passed so far.
void AesAuthenticationCode(WinZipAesState& state, std::uint8_t out[kAesAuthenticationCodeBytes]);

void WipeAesState(WinZipAesState& state);

}  // namespace qrx
