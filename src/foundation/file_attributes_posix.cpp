// Attributes, deletion and folders on POSIX. Only the read-only bit maps to
// the mode (the owner's write permission); hidden, system and archive have no
// counterpart and are ignored, and there is no long-path form.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/disk_file_name_posix.h"
#include "foundation/file_attributes.h"
#include "foundation/file_attributes_posix.h"

namespace qrx {
namespace {

// The 100-nanosecond ticks from 1601 to 1970: 11644473600 seconds times 10000000.
constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;

// One second and 250 nanoseconds after 1970 gives the base plus 10000002; the remainder below a
// tick is dropped.
std::uint64_t Ticks(const timespec& time) {
  return kTicksTo1970 + static_cast<std::uint64_t>(time.tv_sec) * 10000000u + time.tv_nsec / 100;
}

}  // namespace

bool PosixEntryInfo(const std::string& path, DirEntryInfo& info) {
  struct stat entry;
  // lstat looks at the link itself, so a link whose target is missing still counts as an existing
  // name.
  if (lstat(path.c_str(), &entry) != 0) return false;
  std::uint32_t attributes = 0;
  if (S_ISLNK(entry.st_mode)) {
    attributes |= kAttributeReparsePoint;
    struct stat target;
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) attributes |= kAttributeDirectory;
  }
  if (S_ISDIR(entry.st_mode)) attributes |= kAttributeDirectory;
  // The write bit of a link's own mode says nothing about its target, so links are never marked
  // read-only.
  if ((entry.st_mode & S_IWUSR) == 0 && !S_ISLNK(entry.st_mode)) attributes |= kAttributeReadOnly;
  // A writable regular file has gathered no bits so far and gets the archive bit, so the word is
  // never 0; a read-only one stays at 0x01 alone.
  if (attributes == 0) attributes = kAttributeArchive;
  info.attributes = attributes;
  bool hasSize = S_ISREG(entry.st_mode);
  info.size = hasSize ? static_cast<std::uint64_t>(entry.st_size) : 0;
  info.created_raw = 0;  // no creation time here
  info.accessed_raw = Ticks(entry.st_atim);
  info.modified_raw = Ticks(entry.st_mtim);
  return true;
}

mode_t ModeForAttributes(mode_t mode, std::uint32_t attributes) {
  return (attributes & kAttributeReadOnly) != 0 ? mode & ~static_cast<mode_t>(0222) : mode | S_IWUSR;
}

std::uint32_t FileAttributesOf(const std::u16string& name) {
  DirEntryInfo info;
  return PosixEntryInfo(PosixName(name.c_str()), info) ? info.attributes : kInvalidFileAttributes;
}

bool SetAttributes(const std::u16string& name, std::uint32_t attributes) {
  std::string path = PosixName(name.c_str());
  struct stat entry;
  if (lstat(path.c_str(), &entry) != 0) return false;
  if (S_ISLNK(entry.st_mode)) return true;  // like Windows, the link itself, never its target
  mode_t mode = entry.st_mode & 07777;
  mode_t wanted = ModeForAttributes(mode, attributes);
  return wanted == mode || chmod(path.c_str(), wanted) == 0;
}

bool DeleteOutputFile(const std::u16string& name) { return unlink(PosixName(name.c_str()).c_str()) == 0; }

bool RemoveFolder(const std::u16string& name) { return rmdir(PosixName(name.c_str()).c_str()) == 0; }

int CreateFolder(const std::u16string& name, bool setAttributes, std::uint32_t attributes) {
  if (mkdir(PosixName(name.c_str()).c_str(), 0777) != 0) {
    // A missing parent, or a parent that is not a folder, counts as path not found; an existing
    // name (EEXIST) is a plain failure.
    return errno == ENOENT || errno == ENOTDIR ? kFolderPathNotFound : kFolderFailed;
  }
  // The result is not checked: the folder exists by now and is reported as created even if its
  // attributes could not be set.
  if (setAttributes) SetAttributes(name, attributes);
  return kFolderCreated;
}

}  // namespace qrx
