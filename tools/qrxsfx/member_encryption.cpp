// Reads the member back from the output in pieces, encrypts and rewrites each.
#include "qrxsfx/member_encryption.h"

#include <vector>

#include "engine/crypto/winzip_aes.h"
#include "qrxsfx/output_file.h"
#include "qrxsfx/tool_platform.h"

namespace qrxsfx {
namespace {

// Encrypts one member whose plain data already stands at the end of the output. Salt and verifier
// go into the gap the caller left before dataStart, each chunk is read, encrypted and written back
// to its own place, and the code follows at the end. One WinZipAesState runs through all chunks,
// so they must pass in file order.
constexpr int kStrength256 = 3;
constexpr std::size_t kBufferBytes = 1 << 20;
static_assert(kAesPrefixBytes == qrx::AesSaltBytes(kStrength256) + qrx::kAesVerifierBytes);
static_assert(kAesCodeBytes == qrx::kAesAuthenticationCodeBytes);

}  // namespace

bool EncryptMemberData(OutputFile& out, std::uint64_t dataStart, const std::string& password, std::string& error) {
  std::uint8_t prefix[kAesPrefixBytes];
  if (!RandomBytes(prefix, qrx::AesSaltBytes(kStrength256))) {
    error = "no random salt: " + LastSystemError();
    return false;
  }
  qrx::WinZipAesState state;
  qrx::DeriveAesKeys(state, kStrength256, reinterpret_cast<const std::uint8_t*>(password.data()), password.size(),
                     prefix, prefix + qrx::AesSaltBytes(kStrength256));
  const std::uint64_t end = out.Position();
  std::vector<std::uint8_t> buffer(kBufferBytes);
  bool ok = out.WriteAt(dataStart - kAesPrefixBytes, prefix, sizeof prefix);
  for (std::uint64_t at = dataStart; ok && at < end;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(end - at, buffer.size()));
    ok = out.ReadAt(at, buffer.data(), n);
    if (!ok) break;
    qrx::AesEncryptRun(state, buffer.data(), n);
    ok = out.WriteAt(at, buffer.data(), n);
    at += n;
  }
  std::uint8_t code[qrx::kAesAuthenticationCodeBytes];
  qrx::AesAuthenticationCode(state, code);
  qrx::WipeAesState(state);
  if (ok) ok = out.Append(code, sizeof code);
  if (!ok) error = "the installer could not be written: " + LastSystemError();
  return ok;
}

}  // namespace qrxsfx
