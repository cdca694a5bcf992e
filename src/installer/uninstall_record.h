// The uninstall record: what one installation (and the upgrades over it) put
// on the machine, kept as `uninstall.dat` beside `uninstall.exe` in the
// destination. The uninstaller reads it back and removes exactly that.
//
// Format (UTF-8 text, one item a line, each line ended by LF):
//
//   QRXSFX-UNINSTALL 1                   header: name and format version
//   app <AppId>                          once: the registration's key name
//   scope user|machine                   once: whose entry and shortcut folders
//   root                                 optional: the install created the destination itself
//   file <size> <time> <path>            a file created or replaced, path relative to the destination
//   folder <path>                        a folder created, relative to the destination
//   shortcut <size> <time> <path>        a shortcut file made, full path
//   end <crc>                            last: CRC-32 (8 hex digits) of every byte before this line
//
// <size> is decimal bytes, <time> the decimal modification time in
// nanoseconds since 1601 (the engine's file time). A path is the rest of the
// line, separators "\". The reader trusts nothing: a wrong header, an unknown
// or repeated item, a bad number, a bad checksum, anything after the end
// line, a relative path that could leave the destination (absolute, drive,
// "..", ".", empty or dotted components, streams, devices, wildcards, control
// characters) or a shortcut outside the shortcut folders refuses the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/sfx_session.h"

namespace qrx {

inline constexpr char16_t kUninstallRecordName[] = u"uninstall.dat";
inline constexpr char16_t kUninstallerName[] = u"uninstall.exe";
// A record larger than this is refused unread.
inline constexpr std::size_t kUninstallRecordLimit = 64u << 20;

struct RecordedFile {
  std::u16string path;
  std::int64_t size = 0;
  std::uint64_t modified = 0;
};

struct UninstallRecord {
  std::u16string app_id;
  InstallScope scope = InstallScope::Machine;  // User or Machine
  bool destination_created = false;
  std::vector<RecordedFile> files;      // relative to the destination
  std::vector<std::u16string> folders;  // relative to the destination
  std::vector<RecordedFile> shortcuts;  // full paths

  // Adds or refreshes a file by its path (compared without case): an upgrade
  // that replaces a file records its new size and time.
  void NoteFile(const RecordedFile& file);
  void NoteFolder(const std::u16string& path);
  void NoteShortcut(const RecordedFile& shortcut);
  // Kibibytes of the recorded files, rounded up.
  std::uint32_t EstimatedSizeKiB() const;
};

// The record's bytes, ready to be written.
std::string WriteUninstallRecord(const UninstallRecord& record);

struct RecordReading {
  bool ok = false;
  UninstallRecord record;
  std::size_t failed_line = 0;  // 1-based line that made it fail; 0 for the whole text
};

// Parses `bytes`. `shortcutFolders` are the folders a recorded shortcut may
// lie in (at any depth below one of them).
RecordReading ReadUninstallRecord(std::string_view bytes, const std::vector<std::u16string>& shortcutFolders);

// A path relative to a folder that names something inside it, and only that:
// non-empty components separated by "\" or "/", none "." or "..", none
// ending in a dot or space, no drive, stream colon, wildcard, quote, control
// character or device name.
bool IsContainedRelativePath(std::u16string_view path);

// Whether the full `path` lies below `folder` (ASCII letters compared without
// case, anything else exactly) with a contained relative rest.
bool LiesBelowFolder(std::u16string_view path, std::u16string_view folder);

}  // namespace qrx
