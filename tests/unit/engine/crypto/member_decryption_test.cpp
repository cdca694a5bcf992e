// Member data of small archives written by Info-ZIP zip 3.0 (zip -0 -P) and
// p7zip 16.02 (7z a -tzip -mx0 -p, ZipCrypto and -mem=AES128/192/256), all
// holding the stored file below under the password "secret".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/crypto/constant_time.h"
#include "engine/crypto/traditional_cipher.h"
#include "engine/crypto/winzip_aes.h"
#include "hex.h"
#include "code_paths.h"

namespace qrx {
namespace {

using test::Bytes;
using test::FromHex;
using test::ToHex;

const std::string kPlain = "Hello, encrypted world! 0123456789abcdef\n";
const std::vector<std::uint8_t> kPassword = Bytes("secret");

// The 12th decrypted header byte is the check byte: the high byte of the
// modification time (0x7266) when the member has a data descriptor, as Info-ZIP
// writes it, else the high byte of the CRC (0x7b01f9ef), as p7zip writes it.
TEST(TraditionalCipher, DecryptsArchivesOfBothTools) {
  struct Case { const char* tool; const char* data; std::uint8_t check; };
  const Case cases[] = {
      {"zip", "3be7efc578e5e0334e8663b7e5649b4ef66c5bf5d443f1f65108b5f456f0d53c8afc0658a4eb187accc0f8df8a463af96026cfd846", 0x72},
      {"7z", "9c85214a0fe0c946e2598d2e554c907f872aee7c564e98968574e5fb2f6fdd04b353c3feaf50f982917955a95b4562b6aa63ff5a6e", 0x7b},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> data = FromHex(c.data);
    TraditionalKeys keys;
    InitKeys(keys, kPassword.data(), kPassword.size());
    TraditionalDecrypt(keys, data.data(), 12);
    EXPECT_EQ(data[11], c.check) << c.tool;
    // The rest in two runs of odd length, as input blocks would split it.
    TraditionalDecrypt(keys, data.data() + 12, 5);
    TraditionalDecrypt(keys, data.data() + 17, data.size() - 17);
    EXPECT_EQ(std::string(data.begin() + 12, data.end()), kPlain) << c.tool;
  }
}

TEST(TraditionalCipher, WrongPasswordMissesTheCheckByte) {
  std::vector<std::uint8_t> data = FromHex("3be7efc578e5e0334e8663b7");
  const std::vector<std::uint8_t> wrong = Bytes("Secret");
  TraditionalKeys keys;
  InitKeys(keys, wrong.data(), wrong.size());
  TraditionalDecrypt(keys, data.data(), 12);
  EXPECT_NE(data[11], 0x72);
}

struct AesFixture { int strength; const char* data; };
const AesFixture kAesFixtures[] = {
    {1, "2fe93ddb68645c103ed086a5d8d4d0448418a129976d1044653f50731a0b0daa146cac9f1163f861ac893ee19f929dc2a3b81c52917b191954e6a32b78"},
    {2, "0799d60640458098370ae5ce1ee3c0d079ace530f8ea3156dfcb807f866b3bb635a490e01d7b03152def72d6f79249d45a8c541c84a73e07b98d98e0d76c81d2e2"},
    {3, "7603bea738fb78c89354bca2d44df18522f0020f3d5d1efabad7d3af7bc23464393a85fa6d932350d0e20e4ca27a678d1b4f0e0716de9e454a9b39e68be8070fda97321ec0"},
};

// Decrypts a packed member (salt, verifier, ciphertext, 10-byte code), the
// ciphertext in runs of `run` bytes; returns the plain text, or "" on a mismatch.
std::string DecryptAesMember(const AesFixture& f, const std::vector<std::uint8_t>& password,
                             std::vector<std::uint8_t> packed, std::size_t run) {
  const std::size_t salt = AesSaltBytes(f.strength);
  WinZipAesState state{};
  std::uint8_t verifier[kAesVerifierBytes];
  DeriveAesKeys(state, f.strength, password.data(), password.size(), packed.data(), verifier);
  if (!ConstantTimeEqual(verifier, packed.data() + salt, kAesVerifierBytes)) return "";
  std::uint8_t* next = packed.data() + salt + kAesVerifierBytes;
  std::uint8_t* end = packed.data() + packed.size() - kAesAuthenticationCodeBytes;
  const std::vector<std::uint8_t> storedCode(end, packed.data() + packed.size());
  std::string plain;
  for (; next < end; next += std::min<std::size_t>(run, end - next)) {
    std::size_t n = std::min<std::size_t>(run, end - next);
    AesDecryptRun(state, next, n);
    plain.append(next, next + n);
  }
  std::uint8_t code[kAesAuthenticationCodeBytes];
  AesAuthenticationCode(state, code);
  WipeAesState(state);
  const std::uint8_t* raw = reinterpret_cast<const std::uint8_t*>(&state);
  EXPECT_TRUE(std::all_of(raw, raw + sizeof state, [](std::uint8_t b) { return b == 0; }));
  return ConstantTimeEqual(code, storedCode.data(), sizeof code) ? plain : "";
}

TEST(WinZipAes, DecryptsAllStrengthsInRunsOfAnyLength) {
  test::OnEveryCodePath([] {
    for (const AesFixture& f : kAesFixtures) {
      for (std::size_t run : {1u, 5u, 16u, 17u, 33u, 1000u}) {
        EXPECT_EQ(DecryptAesMember(f, kPassword, FromHex(f.data), run), kPlain)
            << "strength " << f.strength << " run " << run;
      }
    }
  });
}

TEST(WinZipAes, RejectsWrongPasswordAndTamperedData) {
  test::OnEveryCodePath([] {
    for (const AesFixture& f : kAesFixtures) {
      EXPECT_EQ(DecryptAesMember(f, Bytes("Secret"), FromHex(f.data), 64), "")
          << "strength " << f.strength;
      std::vector<std::uint8_t> tampered = FromHex(f.data);
      tampered[AesSaltBytes(f.strength) + kAesVerifierBytes + 3] ^= 0x01;
      EXPECT_EQ(DecryptAesMember(f, kPassword, tampered, 64), "") << "strength " << f.strength;
    }
  });
}

TEST(ConstantTimeEqual, ComparesEveryByte) {
  const std::uint8_t a[] = {1, 2, 3, 4}, b[] = {1, 2, 3, 5};
  EXPECT_TRUE(ConstantTimeEqual(a, a, 4));
  EXPECT_FALSE(ConstantTimeEqual(a, b, 4));
  EXPECT_TRUE(ConstantTimeEqual(a, b, 3));
}

}  // namespace
}  // namespace qrx
