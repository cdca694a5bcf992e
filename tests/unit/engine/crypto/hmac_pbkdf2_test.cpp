/*
 * Checks HMAC-SHA1 and PBKDF2 against known answers, comparing each result as hex text. Hmac wraps
 * the calls that make one code, and its table is repeated under test::OnEveryCodePath. The PBKDF2
 * test instead builds its own list of block functions and hands one to each call, so the portable
 * code is covered even on a CPU with SHA instructions.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/cpu_features.h"
#include "engine/crypto/hmac_sha1.h"
#include "engine/crypto/pbkdf2.h"
#include "hex.h"
#include "code_paths.h"

namespace qrx {
namespace {

using test::Bytes;
using test::FromHex;
using test::ToHex;

// The order is fixed: the key is prepared first, the running state starts from it, and the code is
// there only after the finish. Both objects are local, so no case inherits state from the one
// before.
std::string Hmac(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& data) {
  HmacSha1Key macKey;
  HmacSha1SetKey(macKey, key.data(), key.size());
  HmacSha1 mac;
  HmacSha1Start(mac, macKey);
  HmacSha1Update(mac, data.data(), data.size());
  std::uint8_t code[kSha1DigestBytes];
  HmacSha1Finish(mac, code);
  return ToHex(code, sizeof code);
}

// RFC 2202 section 3; cases 6 and 7 use an 80-byte key, which is hashed first.
TEST(HmacSha1, Rfc2202Vectors) {
  struct Case { std::vector<std::uint8_t> key, data; const char* code; };
  const Case cases[] = {
      {std::vector<std::uint8_t>(20, 0x0b), Bytes("Hi There"),
       "b617318655057264e28bc0b6fb378c8ef146be00"},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"),
       "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::vector<std::uint8_t>(20, 0xaa), std::vector<std::uint8_t>(50, 0xdd),
       "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"),
       std::vector<std::uint8_t>(50, 0xcd), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::vector<std::uint8_t>(20, 0x0c), Bytes("Test With Truncation"),
       "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::vector<std::uint8_t>(80, 0xaa),
       Bytes("Test Using Larger Than Block-Size Key - Hash Key First"),
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::vector<std::uint8_t>(80, 0xaa),
       Bytes("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data"),
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  test::OnEveryCodePath([&] {
    for (const Case& c : cases) EXPECT_EQ(Hmac(c.key, c.data), c.code) << c.code;
  });
}

// RFC 6070 (the 16,777,216-iteration case is left out for time), plus the
// 66-byte output WinZip AES-256 takes, which spans four blocks; its expected
// value comes from Python's hashlib.pbkdf2_hmac.
TEST(Pbkdf2HmacSha1, Rfc6070Vectors) {
  // Strings carry their own length, which the case with embedded zeros needs: the explicit 9 keeps
  // all of "pass\0word", where the bare literal would stop after four characters.
  struct Case { std::string password, salt; std::uint32_t iterations; const char* key; };
  const Case cases[] = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
       "56fa6aa75548099dcc37d7f03425e0c3"},
      {"secret", "0123456789abcdef", 1000,
       "db512ea564e648ebe72b74a9f7d14bed31d4cae4746d20a7edb7e1edff1e3075fddbe8cb96bad92e77fa02b596d045850db6f6fe3abe045a2b8a34ce28875639f8d7"},
  };
  std::vector<Sha1CompressFunction> paths = {&Sha1CompressPortable};
  // Executing SHA instructions on a CPU that lacks them would crash the test, so this function
  // joins only after the check.
  if (CpuHasShaInstructions()) paths.push_back(&Sha1CompressWithInstructions);
  for (Sha1CompressFunction compress : paths) {
    for (const Case& c : cases) {
      // Two hex digits make a byte, so the expected text sets the output length: 40 digits ask for
      // 20 bytes, one SHA-1 digest, and 50 ask for 25, which takes a second block cut to 5 bytes.
      std::vector<std::uint8_t> out(std::string(c.key).size() / 2);
      Pbkdf2HmacSha1(reinterpret_cast<const std::uint8_t*>(c.password.data()), c.password.size(),
                     reinterpret_cast<const std::uint8_t*>(c.salt.data()), c.salt.size(),
                     c.iterations, out.data(), out.size(), compress);
      EXPECT_EQ(ToHex(out), c.key) << c.password << " " << c.iterations;
    }
  }
}

}  // namespace
}  // namespace qrx
