// What the tool needs of the machine it runs on, for Linux (tool_platform_posix.cpp)
// and Windows (tool_platform_win32.cpp). Paths are UTF-8 text everywhere in
// the tool; the Windows side converts them to wide text at each call, so
// non-ASCII and long names work there too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace qrxsfx {

// The command line as UTF-8 texts (on Windows from the wide command line,
// whatever the console's code page), without the program's name. Also lets
// the console show UTF-8 output.
std::vector<std::string> ToolArguments(int argc, char** argv);

// A UTF-8 path as the standard library opens it (wide on Windows).
std::filesystem::path FsPath(const std::string& utf8);
std::string Utf8Path(const std::filesystem::path& path);

// The last failed system call's reason, as text.
std::string LastSystemError();

enum class PathKind { kMissing, kFile, kFolder, kOther };

// Identifies a file or folder on its volume (device and inode; volume serial
// and file index).
struct FileId {
  std::uint64_t volume = 0, index = 0;
  bool operator==(const FileId& other) const { return volume == other.volume && index == other.index; }
};

struct PathInfo {
  PathKind kind = PathKind::kMissing;
  bool isLink = false;          // the name itself is a symbolic link (or another reparse point)
  std::uint64_t size = 0;
  std::int64_t modified = 0;    // seconds since 1970-01-01 UTC; negative before 1970
  bool readOnly = false;        // no write permission for the owner; the read-only attribute
  FileId id;
};

// What `path` is, through links when `followLinks`; false with
// LastSystemError() when it cannot be asked (a missing file is false too).
bool StatPath(const std::string& path, bool followLinks, PathInfo& info);

// The names in a folder, without "." and "..", in no particular order.
bool ListFolder(const std::string& path, std::vector<std::string>& names);

// The full path of `path` with every link resolved; empty when it cannot be.
std::string ResolvedPath(const std::string& path);

// Whether `path` lies inside `folder` (or is it), both resolved paths.
bool IsWithin(const std::string& path, const std::string& folder);

// A file opened for reading or created for writing; closed with the object.
class SystemFile {
 public:
  SystemFile() = default;
  ~SystemFile();
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  bool OpenRead(const std::string& path);
  // Creates a new file named `prefix` plus a unique ending; its name goes to `created`.
  bool CreateUnique(const std::string& prefix, std::string& created);
  // Reads up to `count` bytes at `offset`; `got` below `count` only at the end of the file.
  bool ReadAt(std::uint64_t offset, std::uint8_t* bytes, std::size_t count, std::size_t& got);
  bool WriteAt(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
  bool Truncate(std::uint64_t size);
  // Gives a created file the permissions a new executable gets (Linux).
  bool MarkExecutable();
  bool Close();
  bool IsOpen() const { return handle_ != kNoHandle; }

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  std::intptr_t handle_ = kNoHandle;
};

// Renames `from` to `to`, replacing a file of that name.
bool RenameReplacing(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);

// A new empty folder in the system's temporary folder; its path, or empty.
std::string MakeScratchFolder();

// Bytes from the system's random source.
bool RandomBytes(std::uint8_t* bytes, std::size_t count);

bool IsTerminal(std::FILE* stream);

// The running tool's own file, or empty.
std::string SelfPath();

// An environment variable's value as UTF-8, or empty when it is not set.
std::string EnvironmentText(const char* name);

}  // namespace qrxsfx
