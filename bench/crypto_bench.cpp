// WinZip AES member decryption, ours beside OpenSSL in the same run: AES
// counter mode (256 and 128-bit keys), HMAC-SHA1 over the ciphertext, both
// together as the engine runs them per 8 KiB input block, and the PBKDF2 key
// derivation of one AES-256 member (1000 iterations, 66 bytes).
#include <openssl/evp.h>
#include <openssl/core_names.h>
#include <openssl/params.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench_util.h"
#include "engine/crypto/aes.h"
#include "foundation/cpu_features.h"
#include "engine/crypto/hmac_sha1.h"
#include "engine/crypto/pbkdf2.h"
#include "engine/crypto/sha1.h"
#include "engine/crypto/winzip_aes.h"

namespace {

using qrx::bench::BestSeconds;
using qrx::bench::Record;

// 32 MiB, exactly 4096 pieces of kRun bytes. The loops below pass a full kRun each time with no
// shorter last piece, so this must stay a multiple of kRun or they would run past the end of the
// buffer.
constexpr std::size_t kDataBytes = 32u << 20;
constexpr std::size_t kRun = 8192;  // the engine decrypts one input block at a time
constexpr int kRepeats = 5;

const std::uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

// Decimal megabytes: 33,554,432 bytes in 0.01 s give about 3355.
double MegabytesPerSecond(double seconds) { return kDataBytes / seconds / 1e6; }

// Takes throughputs, so a ratio above 1 means ours is faster.
void Compare(const char* benchmark, double ours, double openssl, const char* unit) {
  Record(benchmark, "ours", ours, unit);
  Record(benchmark, "openssl", openssl, unit);
  Record(benchmark, "ours/openssl", ours / openssl, "x");
}

// Key expansion happens once, before the clock starts. The keystream is XORed over data in place,
// so the buffer holds different bytes afterwards; only the time matters here.
double OurCtr(std::vector<std::uint8_t>& data, int keyBytes, bool instructions = true) {
  qrx::AesKey key;
  qrx::AesExpandKey(key, kKey, keyBytes, instructions);
  return BestSeconds(kRepeats, [&] {
    std::uint8_t counter[16] = {};
    for (std::size_t at = 0; at < data.size(); at += kRun) {
      qrx::AesCtrXorBlocks(key, counter, data.data() + at, kRun / 16);
    }
  });
}

double OpensslCtr(std::vector<std::uint8_t>& data, const EVP_CIPHER* cipher) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  double seconds = BestSeconds(kRepeats, [&] {
    std::uint8_t iv[16] = {};
    // Sets key and IV again for each repeat, so key setup is inside the timing, once per 32 MiB. A
    // 128-bit cipher reads just the first 16 bytes of kKey.
    EVP_DecryptInit_ex(ctx, cipher, nullptr, kKey, iv);
    int produced = 0;
    for (std::size_t at = 0; at < data.size(); at += kRun) {
      // Input and output are the same pointer, which OpenSSL allows for in-place work. Counter
      // mode acts as a stream cipher, so each call gives back all its bytes and no final call is
      // needed.
      EVP_DecryptUpdate(ctx, data.data() + at, &produced, data.data() + at, kRun);
    }
  });
  EVP_CIPHER_CTX_free(ctx);
  return seconds;
}

double OurHmac(const std::vector<std::uint8_t>& data) {
  qrx::HmacSha1Key key;
  qrx::HmacSha1SetKey(key, kKey, 32);
  return BestSeconds(kRepeats, [&] {
    qrx::HmacSha1 mac;
    qrx::HmacSha1Start(mac, key);
    for (std::size_t at = 0; at < data.size(); at += kRun) {
      qrx::HmacSha1Update(mac, data.data() + at, kRun);
    }
    std::uint8_t code[20];
    qrx::HmacSha1Finish(mac, code);
  });
}

// OpenSSL's HMAC through the EVP_MAC interface of OpenSSL 3.
struct OpensslMac {
  EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  // Built from mac, so it must be declared after it: members are initialised in declaration order.
  EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
  ~OpensslMac() {
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
  }
  void Init(const std::uint8_t* key, std::size_t length) {
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    EVP_MAC_init(ctx, key, length, params);
  }
  void Update(const std::uint8_t* data, std::size_t length) { EVP_MAC_update(ctx, data, length); }
  void Final() {
    std::uint8_t code[20];
    std::size_t length = 0;
    EVP_MAC_final(ctx, code, &length, sizeof code);
  }
};

// SHA-1 with the portable block function: what HMAC runs at without SHA extensions.
double OurPortableSha1(const std::vector<std::uint8_t>& data) {
  return BestSeconds(kRepeats, [&] {
    qrx::Sha1 sha;
    // Naming the block function bypasses the choice Sha1Compress makes. The plain hash can stand
    // for HMAC because the few extra blocks HMAC adds vanish beside the 524,288 blocks of 64 bytes
    // in the data.
    qrx::Sha1Init(sha, &qrx::Sha1CompressPortable);
    for (std::size_t at = 0; at < data.size(); at += kRun) qrx::Sha1Update(sha, data.data() + at, kRun);
    std::uint8_t digest[20];
    qrx::Sha1Final(sha, digest);
  });
}

double OpensslHmac(const std::vector<std::uint8_t>& data) {
  OpensslMac mac;
  return BestSeconds(kRepeats, [&] {
    mac.Init(kKey, 32);
    for (std::size_t at = 0; at < data.size(); at += kRun) mac.Update(data.data() + at, kRun);
    mac.Final();
  });
}

double OurMember(std::vector<std::uint8_t>& data) {
  const std::uint8_t salt[16] = {};
  qrx::WinZipAesState state{};
  std::uint8_t verifier[2];
  return BestSeconds(kRepeats, [&] {
    qrx::DeriveAesKeys(state, 3, kKey, 8, salt, verifier);
    for (std::size_t at = 0; at < data.size(); at += kRun) {
      qrx::AesDecryptRun(state, data.data() + at, kRun);
    }
    std::uint8_t code[10];
    qrx::AesAuthenticationCode(state, code);
  });
}

double OpensslMember(std::vector<std::uint8_t>& data) {
  EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
  OpensslMac mac;
  double seconds = BestSeconds(kRepeats, [&] {
    std::uint8_t derived[66];
    const std::uint8_t salt[16] = {};
    // The 66 bytes split into the AES key (0 to 31), the HMAC key (32 to 63) and 2 more that go
    // unread here but keep the derivation as long as a real member's.
    PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(kKey), 8, salt, 16, 1000, 66, derived);
    std::uint8_t iv[16] = {1};  // same work as the little-endian counter starting at 1
    EVP_DecryptInit_ex(cipher, EVP_aes_256_ctr(), nullptr, derived, iv);
    mac.Init(derived + 32, 32);
    int produced = 0;
    for (std::size_t at = 0; at < data.size(); at += kRun) {
      // The MAC covers the ciphertext, so it must read each piece before the in-place decryption
      // overwrites it.
      mac.Update(data.data() + at, kRun);
      EVP_DecryptUpdate(cipher, data.data() + at, &produced, data.data() + at, kRun);
    }
    mac.Final();
  });
  EVP_CIPHER_CTX_free(cipher);
  return seconds;
}

constexpr int kDerivations = 200;

// Gives the seconds for one derivation: a batch of 200 that takes 0.1 s returns 0.0005. The 66
// bytes need four 20-byte SHA-1 outputs, each with its own 1000 iterations.
double OurDerivation(qrx::Sha1CompressFunction compress = qrx::Sha1Compress()) {
  const std::uint8_t salt[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::uint8_t derived[66];
  return BestSeconds(kRepeats, [&] {
    for (int i = 0; i < kDerivations; ++i) {
      qrx::Pbkdf2HmacSha1(kKey, 8, salt, sizeof salt, 1000, derived, sizeof derived, compress);
    }
  }) / kDerivations;
}

double OpensslDerivation() {
  const std::uint8_t salt[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  std::uint8_t derived[66];
  return BestSeconds(kRepeats, [&] {
    for (int i = 0; i < kDerivations; ++i) {
      PKCS5_PBKDF2_HMAC_SHA1(reinterpret_cast<const char*>(kKey), 8, salt, sizeof salt, 1000,
                             sizeof derived, derived);
    }
  }) / kDerivations;
}

}  // namespace

int main() {
  std::printf("AES instructions: %s, SHA extensions: %s\n",
              qrx::CpuHasAesInstructions() ? "yes" : "no",
              qrx::CpuHasShaInstructions() ? "yes" : "no");
  std::vector<std::uint8_t> data(kDataBytes);
  // The product alone repeats every 256 bytes; the shifted term adds 1 every 512, so byte 0 is 0
  // and byte 512 is 1.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));

  // Both calls rewrite the same buffer, and C++ leaves their order open; either order will do, as
  // the results are timings and the decrypted bytes are not used.
  Compare("aes256_ctr", MegabytesPerSecond(OurCtr(data, 32)),
          MegabytesPerSecond(OpensslCtr(data, EVP_aes_256_ctr())), "MB/s");
  // The fallback paths, for processors without the instructions.
  Record("aes256_ctr", "ours-tables", MegabytesPerSecond(OurCtr(data, 32, false)), "MB/s");
  Record("hmac_sha1", "ours-portable-sha1", MegabytesPerSecond(OurPortableSha1(data)), "MB/s");
  Compare("aes128_ctr", MegabytesPerSecond(OurCtr(data, 16)),
          MegabytesPerSecond(OpensslCtr(data, EVP_aes_128_ctr())), "MB/s");
  Compare("hmac_sha1", MegabytesPerSecond(OurHmac(data)), MegabytesPerSecond(OpensslHmac(data)),
          "MB/s");
  Compare("aes256_member_decrypt", MegabytesPerSecond(OurMember(data)),
          MegabytesPerSecond(OpensslMember(data)), "MB/s");
  const double ours = OurDerivation(), openssl = OpensslDerivation();
  Record("pbkdf2_aes256_member", "ours", ours * 1e3, "ms");
  Record("pbkdf2_aes256_member", "openssl", openssl * 1e3, "ms");
  // Inverted against Compare because these are times: 0.4 ms for ours and 0.6 ms for OpenSSL give
  // 1.5, so above 1 still means ours is faster.
  Record("pbkdf2_aes256_member", "openssl/ours", openssl / ours, "x");
  Record("pbkdf2_aes256_member", "ours-portable-sha1",
         OurDerivation(&qrx::Sha1CompressPortable) * 1e3, "ms");
  return 0;
}
