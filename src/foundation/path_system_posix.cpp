// The path queries natively. Backslashes become slashes at each call. There is
// no long-path form on POSIX, so FullPathName never needs its retry, and the
// system version is fixed at 6.0 so callers take the modern branches.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "foundation/path_posix.h"
#include "foundation/path_system.h"

namespace qrx {
namespace {

// Lexical normalisation like GetFullPathNameW: "." and ".." components are
// resolved and repeated slashes collapse.
std::string Normalise(const std::string& absolute) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  while (i <= absolute.size()) {
    std::size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    std::string part = absolute.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  if (out.empty() || (!absolute.empty() && absolute.back() == '/')) out += "/";
  return out;
}

bool NativeCurrentDirectory(std::string& out) {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  out = buffer.data();
  return true;
}

}  // namespace

std::u16string FullPathName(std::u16string_view path) {
  if (path.empty()) return {};
  std::string native = PosixPathFromWide(path);
  if (native[0] != '/') {
    std::string current;
    if (!NativeCurrentDirectory(current)) return std::u16string(path);
    native = current + "/" + native;
  }
  return WideFromPosixPath(Normalise(native));
}

bool CurrentDirectory(std::u16string& directory) {
  std::string current;
  if (!NativeCurrentDirectory(current)) return false;
  directory = WideFromPosixPath(current);
  return true;
}

bool ChangeDirectory(std::u16string_view path) {
  return chdir(PosixPathFromWide(path).c_str()) == 0;
}

std::u16string ModuleFileName() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return WideFromPosixPath(std::string(buffer.data(), n));
    buffer.resize(buffer.size() * 4);
  }
}

std::uint32_t SystemVersion() { return 0x600; }

}  // namespace qrx
