// The tool on Linux: POSIX calls; every loop also takes the partial transfers
// they may make.
#include "qrxsfx/tool_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace qrxsfx {

std::vector<std::string> ToolArguments(int argc, char** argv) { return std::vector<std::string>(argv + 1, argv + argc); }

std::filesystem::path FsPath(const std::string& utf8) { return std::filesystem::path(utf8); }
std::string Utf8Path(const std::filesystem::path& path) { return path.string(); }

std::string LastSystemError() { return std::strerror(errno); }

bool StatPath(const std::string& path, bool followLinks, PathInfo& info) {
  info = PathInfo{};
  struct stat s;
  if (lstat(path.c_str(), &s) != 0) return false;
  info.isLink = S_ISLNK(s.st_mode);
  if (info.isLink && followLinks && stat(path.c_str(), &s) != 0) return false;
  info.kind = S_ISREG(s.st_mode) ? PathKind::kFile : S_ISDIR(s.st_mode) ? PathKind::kFolder : PathKind::kOther;
  info.size = static_cast<std::uint64_t>(s.st_size);
  info.modified = s.st_mtim.tv_sec;
  info.readOnly = (s.st_mode & S_IWUSR) == 0;
  info.id = {static_cast<std::uint64_t>(s.st_dev), static_cast<std::uint64_t>(s.st_ino)};
  return true;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names) {
  DIR* folder = opendir(path.c_str());
  if (!folder) return false;
  while (const dirent* item = readdir(folder)) {
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) names.emplace_back(item->d_name);
  }
  closedir(folder);
  return true;
}

std::string ResolvedPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string result = resolved;
  std::free(resolved);
  return result;
}

bool IsWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

SystemFile::~SystemFile() { Close(); }

bool SystemFile::OpenRead(const std::string& path) {
  Close();
  handle_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return IsOpen();
}

bool SystemFile::CreateUnique(const std::string& prefix, std::string& created) {
  Close();
  std::string name = prefix + ".XXXXXX";
  handle_ = mkstemp(name.data());
  if (IsOpen()) created = name;
  return IsOpen();
}

bool SystemFile::ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count, std::size_t& got) {
  got = 0;
  while (got < count) {
    const ssize_t n = pread(static_cast<int>(handle_), bytes + got, count - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool SystemFile::WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = pwrite(static_cast<int>(handle_), bytes, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

bool SystemFile::Truncate(std::uint64_t size) { return ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0; }

bool SystemFile::MarkExecutable() {
  const mode_t mask = umask(0);
  umask(mask);
  return fchmod(static_cast<int>(handle_), 0777 & ~mask) == 0;
}

bool SystemFile::Close() {
  if (!IsOpen()) return true;
  const int fd = static_cast<int>(handle_);
  handle_ = kNoHandle;
  return close(fd) == 0;
}

bool RenameReplacing(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }
bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::string MakeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qrxsfx-XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

bool RandomBytes(std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = getrandom(bytes, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

std::string SelfPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

std::string EnvironmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace qrxsfx
